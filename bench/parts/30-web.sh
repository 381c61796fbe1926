#!/usr/bin/env bash
# The web version in headless chromium: the site's size as sent (gzip),
# navigation to the first full frame, key event to changed canvas pixels,
# the renderer's CPU idle in the menu and with the cursor blinking, and its
# memory. Needs ROOT and BUILD_DIR (bench/run sets them); the site is built
# with -DZAVRO_WEB=ON.
set -euo pipefail
: "${ROOT:?}" "${BUILD_DIR:?}"
site="$BUILD_DIR/web"
if [ ! -f "$site/index.wasm" ]; then
  echo "web: $site is not built (configure with -DZAVRO_WEB=ON); skipped"
  exit 0
fi
for tool in chromium python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "web: $tool is missing; skipped"
    exit 0
  fi
done
python3 "$ROOT/bench/web/web_bench.py" "$site"
