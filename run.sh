#!/usr/bin/env bash
# Installs what is missing, builds, and starts the desktop client zeltar-exam.
# Arguments are passed on: ./run.sh path/to/exam.QTZ opens that package after sign-in.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
zeltar_install_packages "${ZELTAR_BUILD_PACKAGES[@]}"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target zeltar-exam

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "zeltar-exam is built (build/src/zeltar-exam), but there is no display to show it on:"
    echo "neither DISPLAY nor WAYLAND_DISPLAY is set."
    echo "To run it on a virtual display, install xvfb and start:"
    echo "    xvfb-run -a ./run.sh"
    exit 0
fi

# The client keeps its settings (zeltar.ini) and working folders beside itself unless ZELTAR_HOME says otherwise.
echo "== Starting zeltar-exam (server: ${ZELTAR_SERVER_BASE:-see zeltar.ini})"
exec build/src/zeltar-exam "$@"
