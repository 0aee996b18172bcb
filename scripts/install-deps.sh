#!/usr/bin/env bash
# Installs what building, running and testing Parlotex need on Debian 12 (idempotent).
set -euo pipefail

# dpkg-dev and file let cpack work out the Debian package's dependencies; qt6-translations-l10n
# gives the toolkit's own texts in Spanish; libqt6svg6 draws the SVG icon; openssl makes the
# certificates of the local server and of the tests, and its library carries Qt's TLS; zstd
# compresses the conversations' text; xvfb, xdotool and openbox give the tests of real clicks
# and keys an X display of their own, without and with a window manager.
packages=(build-essential cmake qt6-base-dev libgl-dev ngircd fonts-dejavu-core dpkg-dev file
    qt6-qpa-plugins qt6-translations-l10n libqt6svg6 openssl libssl3 libzstd-dev
    xvfb xdotool openbox)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq "${missing[@]}"
