#!/usr/bin/env bash
# Installs what is missing, builds, and runs the package tool on a demo exam it creates.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
zeltar_install_packages "${ZELTAR_BUILD_PACKAGES[@]}"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target zeltar-pack

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
pack=build/cli/zeltar-pack
echo "== Creating a demo exam package from demo/exam"
"$pack" create "$out/demo.QTZ" --from demo/exam
echo "== Checking it"
"$pack" verify "$out/demo.QTZ"
echo "== What it holds"
"$pack" inspect "$out/demo.QTZ"
