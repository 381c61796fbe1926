#!/usr/bin/env bash
# The web version's build needs none of the window version's libraries:
# configured with the window version off, and with pkg-config and CMake
# unable to find SDL2, X11 or Wayland, the build configures and makes the
# embedded font, the kit's renderer and the icon the site takes.
#
#   web_alone.sh SOURCE_DIR
set -euo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/no-pkg-config"
export PKG_CONFIG_LIBDIR="$work/no-pkg-config" PKG_CONFIG_PATH=
if ! { cmake -S "$src" -B "$work/build" -DZAVRO_WINDOW=OFF -DZAVRO_TERMINAL=OFF -DZAVRO_WEB=ON \
  -DZAVRO_TESTS=OFF -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON &&
  cmake --build "$work/build" --target zavro_vga zavro-icon; } >"$work/out" 2>&1; then
  echo "FAIL: the web version's build without the window version's libraries:" >&2
  cat "$work/out" >&2
  exit 1
fi
if [ ! -s "$work/build/zavro-othello.png" ]; then
  echo "FAIL: no icon for the site was made" >&2
  exit 1
fi
if grep -qiE 'sdl|x11|wayland' "$work/build/compile_commands.json"; then
  echo "FAIL: the web version's build compiles against a window library:" >&2
  grep -iE 'sdl|x11|wayland' "$work/build/compile_commands.json" >&2
  exit 1
fi
echo "ok: the web version builds without the window version's libraries"
