#!/usr/bin/env bash
# Saves what a student sees first into docs/screenshots/: the main window before sign-in and the
# login window. Runs without a display; the client starts in a throw-away program folder.
# BUILD_DIR picks the build folder (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target zeltar-exam

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
QT_QPA_PLATFORM=offscreen ZELTAR_HOME="$home" XDG_DATA_HOME="$home/xdg" \
    "$build/src/zeltar-exam" --screenshots docs/screenshots
ls -l docs/screenshots
