#!/usr/bin/env bash
# Builds the Debian package from this build and checks it as Debian would:
# lintian reports no error and no warning; the copyright file (DEP-5), the
# changelog, the AppStream metadata (appstreamcli, with the desktop entry and
# the icon at every size) and the web site are all there and right
# (check_contents.py); a software centre's catalog composed from it carries
# the package's own icons; the packaged web version plays from disk and
# served (the web e2e's cases, on the package's files). Then it installs it (as root with dpkg; otherwise it is
# unpacked into a scratch folder) and checks that both installed executables
# start and exit cleanly: the terminal version in tmux on Esc, the window
# version under Xvfb on Esc, and without a display with its one-line message.
#
#   check_deb.sh BUILD_DIR EXPECT CHECK PLAUSIBLE   (the tests' screen tools)
set -euo pipefail
# dpkg runs ldconfig and friends from the system folders, which a caller's
# PATH may leave out.
export PATH="$PATH:/usr/local/sbin:/usr/sbin:/sbin"
build=$1
# The screen tools of the tests, for the packaged web version's games.
expect=$2 check=$3 plausible=$4
source=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=scripts/servers.sh
. "$source/scripts/servers.sh"
work=$(mktemp -d)
sock="$work/tmux.sock"
app_pid=
installed=
# apt waits for dpkg's lock where another install holds it.
apt=(apt-get -y -q --no-install-recommends -o DPkg::Lock::Timeout=300)
cleanup() {
  stop_tmux "$sock"
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; fi
  stop_xvfb
  if [ -n "$installed" ]; then
    "${apt[@]}" remove zavro-othello >/dev/null 2>&1 || echo "could not remove zavro-othello" >&2
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack could not build the package"; }
deb=$(ls "$work"/pkg/zavro-othello_*.deb)
echo "package: $(basename "$deb")"

# Lintian: no error and no warning (informational tags are shown, and pass).
lintian_status=0
lintian --fail-on error,warning --display-info "$deb" >"$work/lintian.log" 2>&1 || lintian_status=$?
grep -v '^running with root privileges' "$work/lintian.log" | sed 's/^/lintian: /' || true
[ "$lintian_status" -eq 0 ] || fail "lintian reports errors or warnings (status $lintian_status)"

# What the package carries, in a folder of its own.
contents="$work/contents"
dpkg-deb -x "$deb" "$contents"
for f in /usr/games/zavro-othello /usr/games/zavro-othello-term \
         /usr/share/doc/zavro-othello/copyright /usr/share/doc/zavro-othello/changelog.gz \
         /usr/share/man/man6/zavro-othello.6.gz /usr/share/man/man6/zavro-othello-term.6.gz; do
  [ -e "$contents$f" ] || fail "the package does not install $f"
done
zcat "$contents/usr/share/man/man6/zavro-othello.6.gz" | grep -q '^\.SH EXIT STATUS' ||
  fail "the manual page has no EXIT STATUS section"
font=$(sed -n 's/^ZAVRO_FONT:[A-Z]*=//p' "$build/CMakeCache.txt")
/usr/bin/python3 "$source/tests/package/check_contents.py" "$contents" "$source" \
  "$(dpkg-deb -f "$deb" Version)" "$font" || fail "the package's contents are not right"
appstreamcli validate --no-net "$contents"/usr/share/metainfo/*.metainfo.xml >"$work/as.log" 2>&1 ||
  { cat "$work/as.log" >&2; fail "appstreamcli rejects the AppStream metadata"; }
appstreamcli validate-tree --no-net "$contents" >"$work/as.log" 2>&1 ||
  { cat "$work/as.log" >&2; fail "appstreamcli rejects the installed tree"; }
# The catalog a software centre reads, composed from the package as an
# archive does: its icons are the package's own, pixel for pixel, not scaled.
appstreamcli compose --no-net --origin=zavro-othello --result-root="$work/catalog" "$contents" \
  >"$work/compose.log" 2>&1 || { cat "$work/compose.log" >&2; fail "appstreamcli compose failed"; }
icon=$(sed -n 's/^Icon=//p' "$contents"/usr/share/applications/*.desktop)
cached=0
while read -r f; do
  size=$(basename "$(dirname "$f")")
  [ "$(compare -metric AE "$f" "$contents/usr/share/icons/hicolor/$size/apps/$icon.png" null: 2>&1)" = 0 ] ||
    fail "the software centre's $size icon is not the package's"
  cached=$((cached + 1))
done < <(find "$work/catalog" -path '*/icons/*' -name '*.png')
[ "$cached" -gt 0 ] || fail "the composed catalog has no icon"
echo "copyright, changelog, AppStream metadata, desktop entry and icons: right ($cached sizes in the catalog)"
# The web site as the web build made it, whatever its files, and the
# one-file build beside it; as packaged, the one-file build plays from disk
# in chromium and firefox-esr, and the site served from its folder plays.
if grep -q '^ZAVRO_WEB:BOOL=ON$' "$build/CMakeCache.txt"; then
  site="$contents/usr/share/zavro-othello/web"
  diff -r "$build/web" "$site" >&2 || fail "the package's web site differs from the build's ($build/web)"
  cmp "$build/zavro-othello.html" "$contents/usr/share/zavro-othello/zavro-othello.html" ||
    fail "the package's one-file web build differs from the build's"
  echo "web site: $(cd "$site" && echo *), and zavro-othello.html beside it"
  for args in "from_disk" "--firefox from_disk" "menu_toggles"; do
    # shellcheck disable=SC2086  # the words of args are e2e.py's arguments
    /usr/bin/python3 "$source/tests/web/e2e.py" $args "$site" "$expect" "$check" "$plausible" >&2 ||
      fail "the packaged web version does not play ($args)"
  done
  echo "packaged web version: plays from disk in chromium and firefox-esr, and served"
fi

# One run at a time on a machine installs it (flock on dpkg's folder, which
# dpkg itself does not take); a run beside it, or a machine where it is
# installed already, uses the unpacked files.
exec 9</var/lib/dpkg
if [ "$(id -u)" -eq 0 ] && flock -n 9 &&
   ! dpkg-query -W -f='${Status}' zavro-othello 2>/dev/null | grep -q 'ok installed'; then
  installed=1
  "${apt[@]}" install "$deb" >"$work/apt.log" 2>&1 ||
    { tail -n 20 "$work/apt.log" >&2; fail "apt-get could not install the package"; }
  echo "installed with apt-get"
  root=
else
  echo "not installed (not root, installed already, or another run installs it): the unpacked files run"
  root="$contents"
fi

# The terminal version: starts, shows its menu, ends with status 0 on Esc.
# The bounds are for a loaded machine: a poll ends as soon as it sees.
term="$root/usr/games/zavro-othello-term"
start_tmux "$sock" 80x25 "TERM=tmux-256color $term; echo EXIT=\$?; sleep 600"
# Waits up to 60 s for the pane to show text matching the pattern.
pane_shows() {
  for _ in $(seq 600); do
    tmux_on "$sock" capture-pane -p -t zt | grep -q "$1" && return 0
    sleep 0.1
  done
  return 1
}
pane_shows 'ESC \.\.\.\.\.\.\.\.\. Quit' || fail "the installed terminal version did not show its menu"
tmux_on "$sock" send-keys -t zt Escape
pane_shows 'EXIT=0' || fail "the installed terminal version did not end with status 0 on Esc"
stop_tmux "$sock"
echo "installed zavro-othello-term: menu shown, Esc gives status 0"

# The window version: without a display it says so and exits 1.
win="$root/usr/games/zavro-othello"
status=0
msg=$(env -u DISPLAY -u WAYLAND_DISPLAY "$win" 2>&1 >/dev/null) || status=$?
[ "$status" -eq 1 ] || fail "the installed window version gave status $status without a display"
case "$msg" in *zavro-othello-term*) ;; *) fail "no-display message does not name zavro-othello-term: $msg" ;; esac

# Under Xvfb it opens its window and ends with status 0 on Esc.
start_xvfb "$work" || fail "Xvfb did not start"
"$win" &
app_pid=$!
wid=$(timeout 60 xdotool search --sync --onlyvisible --name '^ZAVRO Othello$' 2>/dev/null | head -n1) || true
[ -n "$wid" ] || fail "the installed window version opened no window"
xdotool mousemove --window "$wid" 10 10
timeout 60 xdotool windowfocus --sync "$wid" || fail "the window did not take the focus"
xdotool key Escape
for _ in $(seq 600); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "the installed window version did not end on Esc"
status=0
wait "$app_pid" || status=$?
app_pid=
[ "$status" -eq 0 ] || fail "the installed window version ended with status $status on Esc"
echo "installed zavro-othello: window opened, Esc gives status 0"
echo "package check passed"
