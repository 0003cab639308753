#!/usr/bin/env bash
# Installs what building, running and testing need from Debian's packages, skipping what is there.
# Sourced by run.sh and test.sh.

ZELTAR_BUILD_PACKAGES=(
    cmake g++ pkg-config
    qt6-base-dev qt6-5compat-dev qt6-pdf-dev qt6-webengine-dev qt6-multimedia-dev
    libqt6sql6-sqlite libqt6sql6-psql libzip-dev libcpp-httplib-dev libsqlite3-dev libsodium-dev
    gstreamer1.0-plugins-good fonts-nanum zip unzip
)
ZELTAR_TEST_PACKAGES=(xvfb xauth postgresql pulseaudio espeak-ng lame)
# scripts/check-packages.sh: dpkg-shlibdeps for the Depends lines, and the tools that check the
# desktop entry, the MIME type and a started server.
ZELTAR_PACKAGING_PACKAGES=(dpkg-dev desktop-file-utils shared-mime-info libxml2-utils file curl)
ZELTAR_TEST_PACKAGES+=("${ZELTAR_PACKAGING_PACKAGES[@]}")

zeltar_install_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
