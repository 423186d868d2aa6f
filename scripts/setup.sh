#!/usr/bin/env bash
# Installs the Debian packages the project needs. Without arguments: what building the
# engine and the sample game and playing it take (scripts/play). With --test: also what
# the tests, the fuzz targets, the format check and the benchmarks use (scripts/test,
# scripts/fuzz, scripts/format, .ci/run). Idempotent: when everything is present it only
# checks with dpkg and returns at once.
set -euo pipefail

build=(
  # toolchain
  cmake ninja-build g++ pkg-config
  # engine libraries (libvorbis-dev also brings the encoder that makes the sample sounds)
  zlib1g-dev libvorbis-dev libpng-dev
  # platform backends; the pointer mapping, the window's icons and the screen saver are
  # asked of Xlib directly
  libsdl2-dev libgtk-3-dev libx11-dev libxss-dev libgstreamer1.0-dev
  libgstreamer-plugins-base1.0-dev
  # self-voicing through the desktop's speech service
  libspeechd-dev
  # fonts: the engine draws with FreeType, finds faces with fontconfig, and ships none of
  # its own (the font tests expect the figures of fonts-ipafont 00303-23, as in Debian 12)
  libfreetype-dev libfontconfig-dev fonts-ipafont
  # the sample game's voiced lines are spoken at build time
  espeak-ng
  # movies: Ogg, Theora, Vorbis, conversion and scaling (-base), the desktop's audio sink
  # (-good); gst-launch-1.0 makes the sample game's movie at build time
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-tools
)

test=(
  # the unit tests; the fuzz targets are built with clang and its libFuzzer runtime; the
  # format check; the benchmarks (their movie peer shows its frames through ximagesink)
  libgtest-dev libgmock-dev clang libclang-rt-14-dev clang-format libbenchmark-dev
  libpixman-1-dev gstreamer1.0-x
  # strace counts the flag file's write attempts on a folder that refuses them
  strace
  # the real window under Xvfb: the server, a window manager, xdotool to type and click,
  # xprop, xwininfo and xwd to look (the tests read screenshots and sound with python3)
  xvfb xauth xdotool x11-utils x11-apps openbox python3
  # the window under Wayland: a nested Weston with Xwayland; a session bus of the test's own
  # to watch the screen-saver requests on
  weston xwayland dbus-daemon dbus-bin
  # the explorer draws its route tree (OUT.svg beside OUT.dot) with dot
  graphviz
  # the install test: validators of the desktop entry, the metainfo and the man pages,
  # what CPack's .deb needs (dpkg-shlibdeps; file finds the programs to ask about) and
  # lintian, which checks the .deb
  desktop-file-utils appstream man-db dpkg-dev file lintian
)

packages=("${build[@]}")
case "${1:-}" in
  "") ;;
  --test) packages+=("${test[@]}") ;;
  *) echo "usage: scripts/setup.sh [--test]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}" >&2
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
