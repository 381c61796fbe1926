#!/usr/bin/env bash
# A missing font file stops the build's configuration, naming the file.
#
#   missing_font.sh SOURCE_DIR
set -euo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
cmake -S "$src" -B "$work/build" -DZAVRO_FONT="$work/no-such-font.psf.gz" -DZAVRO_TESTS=OFF \
  -DZAVRO_TERMINAL=OFF >"$work/out" 2>&1 || status=$?
if [ "$status" -eq 0 ]; then
  echo "FAIL: configuring with a missing font succeeded" >&2
  exit 1
fi
if ! grep -q "font file does not exist" "$work/out" ||
  ! grep -qx " *$work/no-such-font.psf.gz" "$work/out"; then
  echo "FAIL: the message does not name the missing file:" >&2
  cat "$work/out" >&2
  exit 1
fi
echo "ok: a missing font stops the build"
