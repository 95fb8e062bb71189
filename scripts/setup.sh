#!/usr/bin/env bash
# Installs every Debian package that building, running and testing the editor needs.
# Installs only what is missing, without questions; safe to run again and again.
set -euo pipefail

packages=(
  # toolchain and test tools
  build-essential cmake ninja-build pkg-config git
  # the compiler cache every build goes through (CMakeLists.txt)
  ccache
  # the linker every build uses when it is there (CMakeLists.txt)
  lld
  libgtest-dev libgmock-dev libbenchmark-dev
  # the format check (pinned: scripts/check-format.sh)
  clang-format-14
  # the fuzz run of the project readers (libFuzzer)
  clang libclang-rt-14-dev
  # platform/os
  libicu-dev
  # platform/zip
  libzip-dev
  # platform/ui
  qt6-base-dev libgl-dev xvfb xauth
  # the private session bus of the taskbar progress test
  dbus
  # the screenshot of the main window (scripts/screenshot.sh)
  imagemagick xdotool
  # a window manager for the floating panels' screenshot (maximising is the window manager's), and xprop
  # to read the floating windows' owner and stacking there
  openbox x11-utils
  # platform/gpu
  libegl-dev libepoxy-dev libgl1-mesa-dri libegl-mesa0
  glslang-dev glslang-tools spirv-tools libspirv-cross-c-shared-dev spirv-cross
  # platform/draw2d, platform/text
  libcairo2-dev librsvg2-dev libxml2-dev libfontconfig-dev libfreetype-dev libharfbuzz-dev
  # the fixed fonts of the tests: Japanese (IPAex Gothic, Noto Sans CJK), Latin in many weights (DejaVu),
  # colour glyphs (Noto Color Emoji)
  fonts-ipaexfont-gothic fonts-dejavu-core fonts-noto-cjk fonts-noto-color-emoji
  # platform/imaging
  libpng-dev libturbojpeg0-dev libgif-dev libdeflate-dev
  # platform/codec
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev
  # platform/audio
  portaudio19-dev
  # script/ loads one of these at run time
  liblua5.1-0 libluajit-5.1-2
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
