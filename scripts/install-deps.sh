#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs from Debian's packages whatever the build, the game and its tests need.
# Idempotent: packages already present are not touched, so a second run is quick.
set -euo pipefail

PACKAGES=(
  # toolchain
  g++ cmake ninja-build pkg-config ccache
  # tests, benchmarks, fuzzing
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  # Qt 6 widgets, OpenGL widgets, SVG icons, platform plugins
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-svg-dev libqt6svg6 qt6-qpa-plugins
  # Qt's own translations of its standard dialogs (file dialogs, message boxes)
  qt6-translations-l10n
  # sound effects: Qt Multimedia, which plays through a PulseAudio server (or
  # PipeWire's); the sound tests run a PulseAudio server of their own and
  # record it with its tools (pactl, parec)
  qt6-multimedia-dev pulseaudio pulseaudio-utils
  # OpenGL (Mesa software rendering) and a virtual X server for window tests
  libgl-dev libglx-dev libgl1-mesa-dri libglx-mesa0 xvfb xauth
  # fonts, opening help pages and links, screenshots and input for manual checks
  fonts-dejavu-core xdg-utils x11-utils x11-apps xdotool imagemagick dbus
  # the .deb package and its checks: dependencies from the binary, lintian,
  # the desktop entry and AppStream validators, starting it as another user
  dpkg-dev fakeroot file lintian desktop-file-utils appstream util-linux
  # the GUI monkey: X11 client library with the XTest extension for synthetic input
  libx11-dev libxtst-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
((${#missing[@]})) || exit 0

if [[ $(id -u) -ne 0 ]]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Run as root (or: sudo apt-get install ${missing[*]})." >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
