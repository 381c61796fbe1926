#!/usr/bin/env bash
# End-to-end tests of zavro-othello: the real program on a private Xvfb
# server, driven by real key events and read back from screenshots (the
# harness is tests/lib/x_harness.sh).
#
#   e2e.sh CASE ZAVRO_OTHELLO EXPECT CHECK X_CLOSE
set -euo pipefail
case_name=$1 exe=$2 expect=$3 check=$4 xclose=$5
# shellcheck source=tests/lib/x_harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib/x_harness.sh"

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
    wait_screen "$(expected Return Right Right Right Down Down z)"
    keys Left shift+z
    wait_screen "$(expected Return Right Right Right Down Down z Left shift+z)"
    # The keypad's arrows (Num Lock is off) move the cursor too.
    keys KP_Down KP_Right
    wait_screen "$(expected Return Right Right Right Down Down z Left shift+z Down Right)"
    keys Escape Escape  # suspend, then quit
    expect_exit 0
    ;;

  menu_toggles_players)
    start_x
    start_app
    keys 1 2 2 2
    wait_screen "$(expected 1 2 2 2)"
    keys Escape
    expect_exit 0
    ;;

  blink_and_resize)
    start_x 1920x1080  # room for the window at scale 2
    start_app
    keys Return
    game=$(expected Return)
    wait_screen "$game"
    # The block cursor on A1 blinks: both phases show within a few shots.
    seen_on="" seen_off="" deadline=$((SECONDS + bound))
    while [ -z "$seen_on" ] || [ -z "$seen_off" ]; do
      [ $SECONDS -lt $deadline ] || break
      shot || fail "no screenshot of the game"
      phase=$("$check" "$game" "$work/shot.ppm") || fail "the game screen changed"
      [ "$phase" = "blink on" ] && seen_on=1
      [ "$phase" = "blink off" ] && seen_off=1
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

  draws_at_depth_8 | draws_at_depth_16 | draws_at_depth_24 | draws_at_depth_30)
    # Every depth of X screen shows the game, in its own pixel layout: 8
    # (3-3-2), 16 (5-6-5), 24 and 30 (10 bits a channel).
    start_x 1024x768 "${case_name#draws_at_depth_}"
    start_app
    wait_screen "$(expected)"
    keys Return Right Down
    wait_screen "$(expected Return Right Down)"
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
    wait_screen "$(expected Return)"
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
    wait_screen "$(expected Return)"
    keys ctrl+Pause
    expect_exit 0
    ;;

  no_session_bus_starts_none)
    # Without a D-Bus session bus (none named, none in XDG_RUNTIME_DIR), as
    # under Xvfb, ssh -X or CI: the game starts none (libdbus would have
    # dbus-launch start a dbus-daemon that outlives it and writes into
    # HOME), leaves no process behind and writes nothing into HOME.
    need dbus-launch
    start_x
    home="$work/home"
    mkdir "$home"
    export HOME="$home"
    unset DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR
    start_app
    wait_screen "$(expected)"
    keys Escape
    expect_exit 0
    # Whatever still runs with this HOME was started by the game: ended
    # here, and named.
    left=()
    for environ in /proc/[0-9]*/environ; do
      if { tr '\0' '\n' <"$environ"; } 2>/dev/null | grep -qxF "HOME=$home"; then
        pid=${environ#/proc/}
        pid=${pid%/environ}
        left+=("$pid $({ tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null)")
        kill -KILL "$pid" 2>/dev/null || true
      fi
    done
    [ ${#left[@]} -eq 0 ] || fail "processes outlive the game: ${left[*]}"
    written=$(find "$home" -mindepth 1)
    [ -z "$written" ] || fail "the game wrote into HOME: $written"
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
      check_no_display env -u WAYLAND_DISPLAY -u DISPLAY SDL_VIDEODRIVER=$driver timeout "$bound" "$exe"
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
