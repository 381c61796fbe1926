#!/usr/bin/env bash
# End-to-end tests of zavro-othello: the real program on a private Xvfb
# server, real key events (XTEST, through xdotool), and screenshots read
# back into text cells with the program's font and compared with the screen
# the same keys give on the scripted front end.
#
#   e2e.sh CASE ZAVRO_OTHELLO EXPECT CHECK X_CLOSE
set -euo pipefail
case_name=$1 exe=$2 expect=$3 check=$4 xclose=$5

work=$(mktemp -d)
xvfb_pid="" app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL ($case_name): $*" >&2
  # A failing test leaves no file behind unless asked to keep its last
  # screenshot in a folder of the caller's.
  if [ -s "$work/shot.ppm" ]; then
    if [ -n "${ZAVRO_KEEP_SCREENSHOTS:-}" ] && mkdir -p "$ZAVRO_KEEP_SCREENSHOTS"; then
      keep="$ZAVRO_KEEP_SCREENSHOTS/zavro-window-e2e-$case_name.ppm"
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
  exit 1
}

# An X server of our own on a display number it picks itself. -noreset:
# by default the server resets when its last client goes, and refuses the
# connections that come meanwhile, as the next program's or xdotool's would
# (seen under load between two runs of the program on the same server).
# start_x [SCREEN_SIZE [DEPTH]]
start_x() {
  Xvfb -displayfd 3 -screen 0 "${1:-1024x768}x${2:-24}" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    if grep -q '^[0-9]' "$work/display" 2>/dev/null; then
      export DISPLAY=":$(head -1 "$work/display")"
      unset WAYLAND_DISPLAY SDL_VIDEODRIVER
      return
    fi
    sleep 0.1
  done
  cat "$work/xvfb.log" >&2
  fail "Xvfb did not start"
}

# launch_app [ARGS...]: the program with these arguments, in the
# background. A background job of a script starts with SIGINT and SIGQUIT
# ignored; the program gets them as a desktop would start it.
launch_app() {
  env --default-signal=INT,QUIT "$exe" "$@" 2>"$work/stderr" &
  app_pid=$!
}

# start_app [ARGS...]: the program, once its window shows and has the
# keyboard.
start_app() {
  launch_app "$@"
  wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^ZAVRO Othello$' | head -1) ||
    { cat "$work/stderr" >&2; fail "no window titled \"ZAVRO Othello\" appeared"; }
  # No window manager: give the window the keyboard ourselves.
  xdotool mousemove --window "$wid" 10 10
  timeout 5 xdotool windowfocus --sync "$wid" || fail "the window did not take the focus"
}

# Given a window that has gone, import would wait for a click to choose
# another, so it is asked only while the window exists, and never for long.
shot() {
  xwininfo -id "$wid" >/dev/null 2>&1 &&
    timeout 5 import -window "$wid" -depth 8 "ppm:$work/shot.ppm"
}

# wait_screen EXPECTED_FILE: until a screenshot shows that screen. With a
# cursor, only a shot in its on phase shows where it is, so one must come.
wait_screen() {
  local deadline=$((SECONDS + 10))
  while :; do
    shot
    if "$check" "$1" "$work/shot.ppm" >"$work/check.out" 2>"$work/check.err" &&
      [ "$(cat "$work/check.out")" != "blink off" ]; then
      return
    fi
    if [ $SECONDS -ge $deadline ]; then
      cat "$work/check.err" >&2
      fail "the window did not show the expected screen (last seen: $(cat "$work/check.out"))"
    fi
    sleep 0.1
  done
}

expected() {
  local out="$work/expected.$RANDOM"
  "$expect" "$@" >"$out" || fail "cannot make the expected screen"
  echo "$out"
}

keys() {
  xdotool key --delay 60 "$@"
}

# expect_exit STATUS: the program ends by itself with this status.
expect_exit() {
  local deadline=$((SECONDS + 10))
  while kill -0 "$app_pid" 2>/dev/null; do
    [ $SECONDS -ge $deadline ] && fail "the program did not end"
    sleep 0.05
  done
  local status=0
  wait "$app_pid" || status=$?
  app_pid=""
  [ "$status" -eq "$1" ] || fail "exit status $status, expected $1"
  if xdotool search --onlyvisible --name '^ZAVRO Othello$' >/dev/null 2>&1; then
    fail "the window is still there"
  fi
  [ ! -s "$work/stderr" ] || fail "the program wrote to standard error"
}

# The codes of the keys, as the scripted front end takes them.
ENTER=13 UP=18432 DOWN=20480 LEFT=19200 RIGHT=19712

case "$case_name" in
  startup_screen_then_esc)
    start_x
    start_app
    wait_screen "$(expected)"
    [ "$(cat "$work/check.out")" = "no cursor" ] || fail "a cursor shows in the menu"
    # 640 x 400 pixels, each cell 8 x 16.
    size=$(xwininfo -id "$wid" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
    [ "$size" = 640x400 ] || fail "the window is $size"
    keys Escape
    expect_exit 0
    ;;

  moves_on_the_board)
    start_x
    start_app
    wait_screen "$(expected)"
    # Black to D3, then white (with Shift+Z, a capital) to C3.
    keys Return Right Right Right Down Down z
    wait_screen "$(expected $ENTER $RIGHT $RIGHT $RIGHT $DOWN $DOWN 122)"
    keys Left shift+z
    wait_screen "$(expected $ENTER $RIGHT $RIGHT $RIGHT $DOWN $DOWN 122 $LEFT 90)"
    # The keypad's arrows (Num Lock is off) move the cursor too.
    keys KP_Down KP_Right
    wait_screen "$(expected $ENTER $RIGHT $RIGHT $RIGHT $DOWN $DOWN 122 $LEFT 90 $DOWN $RIGHT)"
    keys Escape Escape  # suspend, then quit
    expect_exit 0
    ;;

  menu_toggles_players)
    start_x
    start_app
    keys 1 2 2 2
    wait_screen "$(expected 49 50 50 50)"
    keys Escape
    expect_exit 0
    ;;

  blink_and_resize)
    start_x 1920x1080  # room for the window at scale 2
    start_app
    keys Return
    game=$(expected $ENTER)
    wait_screen "$game"
    # The block cursor on A1 blinks: both phases show within a few shots.
    seen_on="" seen_off=""
    for _ in $(seq 40); do
      shot
      phase=$("$check" "$game" "$work/shot.ppm") || fail "the game screen changed"
      [ "$phase" = "blink on" ] && seen_on=1
      [ "$phase" = "blink off" ] && seen_off=1
      [ -n "$seen_on" ] && [ -n "$seen_off" ] && break
      sleep 0.07
    done
    [ -n "$seen_on" ] || fail "the cursor never showed"
    [ -n "$seen_off" ] || fail "the cursor never blinked off"
    # Larger: scale 2 with a black border; then back to scale 1, centred.
    xdotool windowmove "$wid" 0 0 windowsize "$wid" 1300 820
    wait_screen "$game"
    xdotool windowsize "$wid" 900 500
    wait_screen "$game"
    keys Escape Escape
    expect_exit 0
    ;;

  draws_at_depth_*)
    # Every depth of X screen shows the game, in its own pixel layout: 8
    # (3-3-2), 16 (5-6-5), 24 and 30 (10 bits a channel).
    start_x 1024x768 "${case_name#draws_at_depth_}"
    start_app
    wait_screen "$(expected)"
    keys Return Right Down
    wait_screen "$(expected $ENTER $RIGHT $DOWN)"
    keys Escape Escape
    expect_exit 0
    ;;

  scale_option)
    # --scale 2 opens the window at 1280 x 800, the picture at scale 2; a
    # scale larger than the screen holds is refused, naming the largest.
    start_x 1920x1080
    start_app --scale 2
    wait_screen "$(expected)"
    size=$(xwininfo -id "$wid" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
    [ "$size" = 1280x800 ] || fail "the window is $size"
    keys Escape
    expect_exit 0
    status=0
    "$exe" --scale 3 2>"$work/stderr" || status=$?
    [ $status -eq 2 ] || fail "--scale 3 on 1920 x 1080: exit status $status, expected 2"
    [ "$(cat "$work/stderr")" = "zavro-othello: --scale 3 does not fit the screen's usable area of 1920 x 1080; the largest scale that fits is 2" ] ||
      fail "--scale 3 on 1920 x 1080 said: $(cat "$work/stderr")"
    if xdotool search --name '^ZAVRO Othello$' >/dev/null 2>&1; then fail "a window appeared"; fi
    ;;

  close_button_in_menu)
    start_x
    start_app
    wait_screen "$(expected)"
    "$xclose" "$wid"
    expect_exit 0
    ;;

  close_button_in_game)
    start_x
    start_app
    keys Return
    wait_screen "$(expected $ENTER)"
    "$xclose" "$wid"
    expect_exit 0
    ;;

  alt_f4)
    start_x
    start_app
    wait_screen "$(expected)"
    keys alt+F4
    expect_exit 0
    ;;

  ctrl_break)
    start_x
    start_app
    keys Return
    wait_screen "$(expected $ENTER)"
    keys ctrl+Pause
    expect_exit 0
    ;;

  no_display)
    check_no_display() {
      local status=0
      "$@" 2>"$work/stderr" || status=$?
      [ "$status" -eq 1 ] || fail "exit status $status without a display, expected 1"
      [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "not one line on standard error"
      grep -q '^zavro-othello: no display available (.*); run zavro-othello-term' "$work/stderr" ||
        fail "unexpected message: $(cat "$work/stderr")"
    }
    check_no_display env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$exe"
    # Video drivers that show nothing are no display either, with or
    # without one named.
    for driver in dummy offscreen; do
      check_no_display env -u WAYLAND_DISPLAY -u DISPLAY SDL_VIDEODRIVER=$driver timeout 10 "$exe"
      grep -q "(SDL's $driver video driver shows nothing)" "$work/stderr" ||
        fail "no reason for $driver: $(cat "$work/stderr")"
    done
    # A display that nobody serves: SDL's own reason is given.
    n=4999
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    check_no_display env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=":$n" "$exe"
    grep -q '(SDL: ' "$work/stderr" || fail "SDL's reason is missing: $(cat "$work/stderr")"
    ;;

  *)
    fail "no such case"
    ;;
esac
echo "ok: $case_name"
