#!/usr/bin/env bash
# Builds the Debian package from this build, installs it (as root with dpkg;
# otherwise it is unpacked into a scratch folder), and checks that what it
# installed is complete and that both installed executables start and exit
# cleanly: the terminal version in tmux on Esc, the window version under
# Xvfb on Esc, and without a display with its one-line message.
#
#   check_deb.sh BUILD_DIR
set -euo pipefail
# dpkg runs ldconfig and friends from the system folders, which a caller's
# PATH may leave out.
export PATH="$PATH:/usr/local/sbin:/usr/sbin:/sbin"
build=$1
work=$(mktemp -d)
sock="zavro-deb-$$"
xvfb_pid=
installed=
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "$installed" ] && dpkg -r zavro-othello >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack could not build the package"; }
deb=$(ls "$work"/pkg/zavro-othello_*.deb)
echo "package: $(basename "$deb")"

if [ "$(id -u)" -eq 0 ] && [ -z "$(dpkg-query -W -f='${Status}' zavro-othello 2>/dev/null | grep 'ok installed')" ]; then
  dpkg -i "$deb" >/dev/null || fail "dpkg could not install the package"
  installed=1
  root=
else
  dpkg-deb -x "$deb" "$work/root"
  root="$work/root"
fi

for f in /usr/games/zavro-othello /usr/games/zavro-othello-term \
         /usr/share/applications/zavro-othello.desktop \
         /usr/share/icons/hicolor/64x64/apps/zavro-othello.png \
         /usr/share/man/man6/zavro-othello.6.gz /usr/share/man/man6/zavro-othello-term.6.gz; do
  [ -e "$root$f" ] || fail "the package does not install $f"
done
grep -qx 'Exec=zavro-othello' "$root/usr/share/applications/zavro-othello.desktop" ||
  fail "the desktop entry does not start zavro-othello"
head -c 8 "$root/usr/share/icons/hicolor/64x64/apps/zavro-othello.png" | od -An -tx1 |
  grep -q '89 50 4e 47 0d 0a 1a 0a' || fail "the icon is not a PNG"
zcat "$root/usr/share/man/man6/zavro-othello.6.gz" | grep -q '^\.SH EXIT STATUS' ||
  fail "the manual page has no EXIT STATUS section"

# The terminal version: starts, shows its menu, ends with status 0 on Esc.
term="$root/usr/games/zavro-othello-term"
tmux -L "$sock" -f /dev/null new-session -d -x 80 -y 25 \
  "TERM=tmux-256color $term; echo EXIT=\$?; sleep 30"
# Waits up to 5 s for the pane to show text matching the pattern.
pane_shows() {
  for _ in $(seq 100); do
    tmux -L "$sock" capture-pane -p | grep -q "$1" && return 0
    sleep 0.05
  done
  return 1
}
pane_shows 'ESC \.\.\.\.\.\.\.\.\. Quit' || fail "the installed terminal version did not show its menu"
tmux -L "$sock" send-keys Escape
pane_shows 'EXIT=0' || fail "the installed terminal version did not end with status 0 on Esc"
echo "installed zavro-othello-term: menu shown, Esc gives status 0"

# The window version: without a display it says so and exits 1.
win="$root/usr/games/zavro-othello"
status=0
msg=$(env -u DISPLAY -u WAYLAND_DISPLAY "$win" 2>&1 >/dev/null) || status=$?
[ "$status" -eq 1 ] || fail "the installed window version gave status $status without a display"
case "$msg" in *zavro-othello-term*) ;; *) fail "no-display message does not name zavro-othello-term: $msg" ;; esac

# Under Xvfb it opens its window and ends with status 0 on Esc.

Xvfb -displayfd 4 -screen 0 1024x768x24 -nolisten tcp -noreset 4>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"
"$win" &
pid=$!
wid=$(timeout 10 xdotool search --sync --onlyvisible --name '^ZAVRO Othello$' 2>/dev/null | head -n1) || true
[ -n "$wid" ] || { kill "$pid" 2>/dev/null; fail "the installed window version opened no window"; }
xdotool mousemove --window "$wid" 10 10
timeout 5 xdotool windowfocus --sync "$wid" || fail "the window did not take the focus"
xdotool key Escape
status=0
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "the installed window version did not end on Esc"; }
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "the installed window version ended with status $status on Esc"
echo "installed zavro-othello: window opened, Esc gives status 0"
echo "package check passed"
