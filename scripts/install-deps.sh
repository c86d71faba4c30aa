#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the programs need.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

PACKAGES=(
    build-essential cmake ninja-build ccache lld pkg-config
    qtbase5-dev qtbase5-dev-tools qtdeclarative5-dev qtwebengine5-dev libqt5webchannel5-dev
    qtmultimedia5-dev libqt5multimedia5-plugins libqt5charts5-dev libqt5svg5-dev
    libqt5opengl5-dev libqt5sql5-sqlite qtpositioning5-dev libqt5xmlpatterns5-dev
    qml-module-qtquick2 qml-module-qtquick-controls2 qml-module-qtquick-layouts
    qml-module-qtquick-window2 qml-module-qtgraphicaleffects qml-module-qtwebengine
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
    libcurl4-openssl-dev libsqlite3-dev zlib1g-dev libminizip-dev rapidjson-dev libyuv-dev
    libopencv-dev librlottie-dev libpoppler-qt5-dev
    libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev
    libarmnn-dev libarmnntfliteparser-dev libarmnn-cpuref-backend22
    libflatbuffers-dev flatbuffers-compiler libbenchmark-dev
    qtkeychain-qt5-dev gnome-keyring dbus publicsuffix
    libqt5x11extras5-dev
    libgl1-mesa-dri fonts-dejavu-core fonts-wqy-microhei qttranslations5-l10n
    xvfb xauth ffmpeg openbox xdotool sqlite3 strace
)

# A trial run starts with this check. Every install or removal rewrites the package database:
# while it and this list are older than the mark of the last check that found everything,
# nothing is missing. (scripts/run.sh makes the same test before it starts this script.)
mark="${XDG_CACHE_HOME:-$HOME/.cache}/veltro/install-deps.ok"
if [ -f "$mark" ] && [ ! /var/lib/dpkg/status -nt "$mark" ] && [ ! "${BASH_SOURCE[0]}" -nt "$mark" ]; then
    exit 0
fi
# The mark takes the time before the query, so a change made meanwhile is looked at next time.
begin() {
    begun=$({ mkdir -p "${mark%/*}" && mktemp "${mark%/*}/.install-deps.XXXXXX"; } 2>/dev/null || true)
}
remember() {
    [ -z "$begun" ] || mv -f "$begun" "$mark" 2>/dev/null || rm -f "$begun"
}
begin

# One query for all packages.
installed=$(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "${PACKAGES[@]}" 2>/dev/null |
    awk '$1 == "ii" { print $2 }' | sort -u | wc -l || true)
if [ "$installed" -eq "${#PACKAGES[@]}" ]; then
    remember
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
rm -f "$begun"
begin
$SUDO apt-get install -y --no-install-recommends "${PACKAGES[@]}"
remember
