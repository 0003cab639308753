#!/usr/bin/env bash
# Installs what is missing, builds, starts the reference exam server on 127.0.0.1 with SQLite and
# the demo data, then the desktop client pointed at it. The server stops when the client exits.
# Arguments are passed on to the client: ./run.sh path/to/exam.QTZ opens that package after sign-in.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
zeltar_install_packages "${ZELTAR_BUILD_PACKAGES[@]}" espeak-ng lame

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target zeltar-exam zeltar-webapp

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "zeltar-exam and zeltar-webapp are built, but there is no display to show the client on:"
    echo "neither DISPLAY nor WAYLAND_DISPLAY is set."
    echo "To run it on a virtual display, install xvfb and start:"
    echo "    xvfb-run -a ./run.sh"
    exit 0
fi

listen=${ZELTAR_LISTEN:-127.0.0.1:8080}
state=${ZELTAR_DEMO_STATE:-$PWD/.zeltar-demo}
mkdir -p "$state/client"

webapp/demo/serve-demo.sh build/webapp/zeltar-webapp "$state/server" "$listen"
trap 'kill "$(cat "$state/server/server.pid")" 2>/dev/null || true' EXIT

export ZELTAR_HOME=${ZELTAR_HOME:-$state/client}
export ZELTAR_SERVER_BASE=${ZELTAR_SERVER_BASE:-http://$listen/webapp/}
echo "== Starting zeltar-exam against $ZELTAR_SERVER_BASE (working folder $ZELTAR_HOME)"
build/src/zeltar-exam "$@"
