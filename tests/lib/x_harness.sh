# shellcheck shell=bash
# The shell harness of the window version's end-to-end tests
# (tests/window/e2e.sh, hostile_e2e.sh, desktop_e2e.sh): the real program
# on a private Xvfb server, real key events (XTEST, through xdotool), and
# screenshots read back into text cells with the program's font and compared
# with the screen the same keys give on the scripted front end (the oracle,
# tests/oracle/). Source it after setting
#   case_name exe expect check
# (the case, zavro-othello, zavro-screen-expect and zavro-screen-check).
#
# Every wait is bounded by what a correct program meets on an overloaded
# 2-core machine: $bound seconds, the bound of the terminal tests
# (tests/terminal/e2e/lib.sh) and of the browser driver (tests/lib/browser.py)
# too. Nothing is retried.
#
#   need TOOL...                   every tool is installed, or the case fails
#                                  naming it (scripts/packages/test lists them)
#   start_x [SCREEN_SIZE [DEPTH]]  the private X server (default 1024x768x24)
#   launch_app [ARGS...]           the program in the background
#   start_app [ARGS...]            the same, once its window shows and has
#                                  the keyboard; sets wid
#   keys KEY...                    xdotool key names, typed
#   expected [KEY...]              a file with the screen after those keys
#                                  (the same names), for wait_screen
#   shot [WINDOW [CROP]]           a screenshot of the window ($wid) or of
#                                  its part CROP (WxH+X+Y) into $work/shot.ppm
#   wait_screen FILE [WINDOW [CROP]]  until a screenshot shows that screen
#   wait_exit                      the program ends by itself; sets status
#   expect_exit STATUS             the same, with STATUS, its window gone and
#                                  nothing on its standard error
#   kill_at_exit PID               a helper server the case started, ended
#                                  (and waited for) when the case ends
#   fail MESSAGE                   fails the case, showing the program's
#                                  standard error and the logs named in
#                                  fail_logs (files in $work)
#
# A case whose program shares its standard error with other libraries'
# chatter (Mesa on Wayland) sets others_write_stderr=1: only the program's
# own lines ("zavro-othello: ...") then fail expect_exit.

# shellcheck disable=SC2154 # case_name, exe, expect, check: the caller's
# shellcheck source=scripts/servers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/servers.sh"

bound=30
work=$(mktemp -d)
app_pid=""
helper_pids=()
fail_logs=()
others_write_stderr=""
# What wait_screen takes its screenshots with (into $work/shot.ppm): shot,
# of an X window, unless a suite sets its own compositor's.
screen_shot=shot
cleanup() {
  local pid
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  for pid in "${helper_pids[@]}"; do
    kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

kill_at_exit() { helper_pids=("$1" "${helper_pids[@]}"); }

fail() {
  echo "FAIL ($case_name): $*" >&2
  # A failing test leaves no file behind unless asked to keep its last
  # screenshot in a folder of the caller's.
  if [ -s "$work/shot.ppm" ]; then
    if [ -n "${ZAVRO_KEEP_SCREENSHOTS:-}" ] && mkdir -p "$ZAVRO_KEEP_SCREENSHOTS"; then
      local keep="$ZAVRO_KEEP_SCREENSHOTS/zavro-window-e2e-$case_name.ppm"
      cp "$work/shot.ppm" "$keep"
      echo "last screenshot: $keep" >&2
    else
      echo "(set ZAVRO_KEEP_SCREENSHOTS=DIR to keep the last screenshot)" >&2
    fi
  fi
  if [ -s "$work/stderr" ]; then
    echo "program's standard error:" >&2
    cat "$work/stderr" >&2
  fi
  local log
  for log in "${fail_logs[@]}"; do
    [ -s "$work/$log" ] && { echo "---- $log" >&2; tail -20 "$work/$log" >&2; }
  done
  exit 1
}

need() {
  local c
  for c in "$@"; do
    command -v "$c" >/dev/null || fail "$c is not installed (see scripts/packages/test)"
  done
}

start_x() {
  need Xvfb xdotool xwininfo xprop import
  start_xvfb "$work" "${1:-1024x768}" "${2:-24}" || fail "Xvfb did not start"
  # The desktop's scale is the case's to set.
  unset GDK_SCALE
}

# launch_app [ARGS...]: the program with these arguments, in the
# background. A background job of a script starts with SIGINT and SIGQUIT
# ignored; the program gets them as a desktop would start it.
launch_app() {
  env --default-signal=INT,QUIT "$exe" "$@" 2>"$work/stderr" &
  app_pid=$!
}

# find_window [--onlyvisible]: the id of the window titled "ZAVRO Othello",
# waited for up to the bound; status 1 if none came. xdotool's search dies
# of a BadWindow when a window goes while it looks at it (a window manager's
# frames come and go), so each look is a search of its own, and one that
# died is looked again.
find_window() {
  local deadline=$((SECONDS + bound)) w
  while :; do
    w=$(xdotool search "$@" --name '^ZAVRO Othello$' 2>/dev/null | head -1) || w=""
    [ -n "$w" ] && { echo "$w"; return 0; }
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.05
  done
}

start_app() {
  launch_app "$@"
  wid=$(find_window --onlyvisible) ||
    { cat "$work/stderr" >&2; fail "no window titled \"ZAVRO Othello\" appeared"; }
  # No window manager: give the window the keyboard ourselves.
  xdotool mousemove --window "$wid" 10 10
  timeout "$bound" xdotool windowfocus --sync "$wid" || fail "the window did not take the focus"
}

# Given a window that has gone, import would wait for a click to choose
# another, so it is asked only while the window exists, and never for long:
# the program may end at any moment.
shot() {
  local window=${1:-${wid:-}} crop=()
  [ -n "${2:-}" ] && crop=(-crop "$2")
  xwininfo -id "$window" >/dev/null 2>&1 &&
    timeout "$bound" import -window "$window" "${crop[@]}" -depth 8 "ppm:$work/shot.ppm" 2>"$work/import.err"
}

# wait_screen EXPECTED_FILE [ARGS...]: until a screenshot ($screen_shot
# ARGS: for shot, WINDOW [CROP]) shows that screen. With a cursor, only a shot in its on phase shows where it is, so
# one must come.
wait_screen() {
  local deadline=$((SECONDS + bound))
  # An expected screen that could not be made has failed already, in the
  # command substitution that made it.
  [ -s "$1" ] || fail "no expected screen to wait for"
  while :; do
    if "$screen_shot" "${2:-}" "${3:-}" && "$check" "$1" "$work/shot.ppm" >"$work/check.out" 2>"$work/check.err" &&
      [ "$(cat "$work/check.out")" != "blink off" ]; then
      return
    fi
    if [ $SECONDS -ge $deadline ]; then
      cat "$work/check.err" "$work/import.err" >&2 2>/dev/null
      fail "the window did not show the expected screen (last seen: $(cat "$work/check.out" 2>/dev/null))"
    fi
    sleep 0.1
  done
}

expected() {
  local out="$work/expected.$RANDOM"
  "$expect" "$@" >"$out" || fail "cannot make the expected screen of: $*"
  echo "$out"
}

keys() {
  xdotool key --delay 60 "$@"
}

# wait_exit: the program ends by itself; its exit status is left in status.
wait_exit() {
  local deadline=$((SECONDS + bound))
  while kill -0 "$app_pid" 2>/dev/null; do
    [ $SECONDS -ge $deadline ] && fail "the program did not end"
    sleep 0.05
  done
  status=0
  wait "$app_pid" || status=$?
  app_pid=""
}

# expect_exit STATUS: the program ends by itself with this status, its
# window gone and nothing on its standard error.
expect_exit() {
  wait_exit
  [ "$status" -eq "$1" ] || fail "exit status $status, expected $1"
  if xdotool search --onlyvisible --name '^ZAVRO Othello$' >/dev/null 2>&1; then
    fail "the window is still there"
  fi
  if [ -n "$others_write_stderr" ]; then
    if grep -q '^zavro-othello:' "$work/stderr"; then fail "the program said: $(cat "$work/stderr")"; fi
  else
    [ ! -s "$work/stderr" ] || fail "the program wrote to standard error"
  fi
}
