#!/usr/bin/env bash
# Checks what the Debian packages that dpkg-buildpackage made hold, as
# Debian would (debian_build.sh runs it after the build):
#   - each package's copyright file (DEP-5), changelog, Built-Using, and
#     which of them carry the console font's glyphs (check_contents.py);
#   - the AppStream metadata (appstreamcli, with the desktop entry and the
#     icon at every size), and a software centre's catalog composed from the
#     window version's package, whose icons must be the package's own;
#   - the web site and the one-file build, the very files the build made;
#   - the terminal version pulls no graphics library, however deep;
#   - every package is xz-compressed.
#
#   check_deb.sh DEBS_DIR BUILD_DIR   (the folder of the .deb files, and
#                                      the CMake build folder they came from)
set -euo pipefail
debs=$1 build=$2
source=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

for name in zavro-othello-term zavro-othello zavro-othello-web; do
  deb=$(ls "$debs/${name}"_*.deb)
  dpkg-deb -x "$deb" "$work/$name"
  # xz, Debian's default compression.
  ar t "$deb" | grep -qx 'data.tar.xz' || fail "$name is not xz-compressed: $(ar t "$deb" | tr '\n' ' ')"
done
echo "packages: $(cd "$debs" && echo ./*.deb)"

font=$(sed -n 's/^ZAVRO_FONT:[A-Z]*=//p' "$build/CMakeCache.txt")
/usr/bin/python3 "$source/tests/package/check_contents.py" "$debs" "$work" "$source" "$font" ||
  fail "the packages' contents are not right"

window=$work/zavro-othello
appstreamcli validate --no-net "$window"/usr/share/metainfo/*.metainfo.xml >"$work/as.log" 2>&1 ||
  { cat "$work/as.log" >&2; fail "appstreamcli rejects the AppStream metadata"; }
appstreamcli validate-tree --no-net "$window" >"$work/as.log" 2>&1 ||
  { cat "$work/as.log" >&2; fail "appstreamcli rejects the window version's tree"; }
# The catalog a software centre reads, composed from the package as an
# archive does: its icons are the package's own, pixel for pixel, not scaled.
appstreamcli compose --no-net --origin=zavro-othello --result-root="$work/catalog" "$window" \
  >"$work/compose.log" 2>&1 || { cat "$work/compose.log" >&2; fail "appstreamcli compose failed"; }
icon=$(sed -n 's/^Icon=//p' "$window"/usr/share/applications/*.desktop)
cached=0
while read -r f; do
  size=$(basename "$(dirname "$f")")
  [ "$(compare -metric AE "$f" "$window/usr/share/icons/hicolor/$size/apps/$icon.png" null: 2>&1)" = 0 ] ||
    fail "the software centre's $size icon is not the package's"
  cached=$((cached + 1))
done < <(find "$work/catalog" -path '*/icons/*' -name '*.png')
[ "$cached" -gt 0 ] || fail "the composed catalog has no icon"
echo "AppStream metadata, desktop entry and icons: right ($cached sizes in the catalog)"

web=$work/zavro-othello-web/usr/share/zavro-othello
diff -r "$build/web" "$web/web" >&2 || fail "the package's web site differs from the build's"
cmp "$build/zavro-othello.html" "$web/zavro-othello.html" ||
  fail "the package's one-file web build differs from the build's"
echo "web site: $(cd "$web/web" && echo *), and zavro-othello.html beside it, as built"

# Every package below the terminal version, recursively, as apt would
# install it with its recommendations left out.
deps=$(dpkg-deb -f "$debs"/zavro-othello-term_*.deb Depends | sed 's/([^)]*)//g; s/|/,/g; s/,/ /g')
# shellcheck disable=SC2086  # the words are package names
below=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
  --no-replaces --no-enhances $deps | sed -n 's/^\([a-z0-9][^ <>]*\)$/\1/p' | sort -u)
[ -n "$below" ] || fail "apt-cache found nothing below the terminal version"
graphics=$(grep -E '^(libsdl|libx11|libxcb|libwayland|libgl|libegl|libdrm|libgbm|libpulse|libasound|libdecor|libxkbcommon|libvulkan|libdbus)' <<<"$below" || true)
[ -z "$graphics" ] || fail "the terminal version pulls graphics libraries: $(tr "\n" " " <<<"$graphics")"
echo "zavro-othello-term pulls $(wc -l <<<"$below") packages, none of them a graphics or sound library"
echo "package check passed"
