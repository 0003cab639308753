#!/usr/bin/env bash
# Saves the screenshots of docs/screenshots/, made by the program and its tests, never by hand:
# the main window and the login window from the client's screenshot mode, then every window at
# the important steps of a student's and a teacher's road (the tests save them when
# ZELTAR_SCREENSHOTS names a folder). Runs without a display. BUILD_DIR picks the build folder
# (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
shots="$PWD/docs/screenshots"
tests=(TestLiveEndToEnd TestLiveCatalogue TestLiveScoreUpload TestGuiExamScreenshots TestGuiMakeTest)

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target zeltar-exam zeltar-webapp "${tests[@]}"

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
QT_QPA_PLATFORM=offscreen ZELTAR_HOME="$home" XDG_DATA_HOME="$home/xdg" \
    "$build/src/zeltar-exam" --screenshots "$shots"

pattern=$(IFS='|'; echo "^(${tests[*]})\$")
ZELTAR_SCREENSHOTS="$shots" ctest --test-dir "$build" -R "$pattern" --output-on-failure
ls -l "$shots"
