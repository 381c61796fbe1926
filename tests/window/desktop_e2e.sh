#!/usr/bin/env bash
# End-to-end tests of zavro-othello on real desktops: native Wayland (a
# weston of the test's own on the test's Xvfb, DISPLAY unset for the
# program; weston draws no frames, so the window draws its own, which the
# pointer works), a compositor without a seat, the desktop's HiDPI setting
# and the window manager's frame.
#
#   desktop_e2e.sh CASE ZAVRO_OTHELLO EXPECT CHECK
set -euo pipefail
case_name=$1 exe=$2 expect=$3 check=$4

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/lib/x_harness.sh
. "$here/../lib/x_harness.sh"
# Nothing but the program writes to its standard error, on X or Wayland:
# a normal start and end print nothing.
fail_logs=(weston.log)
weston_pid="" wm_pid=""

# start_weston ARGS...: a weston on the X server (or headless), its socket
# in a runtime folder of the test's own; WAYLAND_DISPLAY names it.
start_weston() {
  need weston
  export XDG_RUNTIME_DIR=$work/xdg
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  # On Wayland the program repeats a held key itself, after the compositor's
  # delay: set out of reach, so that a key whose release comes late on a busy
  # machine is still one key. The desktop shell's background is one colour
  # of no palette's and it has no panel, so that the window's frame stands out.
  printf '[shell]\nbackground-color=0xff204060\nbackground-image=\npanel-position=none\n[keyboard]\nrepeat-delay=3600000\n' >"$work/weston.ini"
  weston --config="$work/weston.ini" --socket=zavro-test --idle-time=0 "$@" >"$work/weston.log" 2>&1 &
  weston_pid=$!
  kill_at_exit "$weston_pid"
  for _ in $(seq 400); do
    [ -S "$XDG_RUNTIME_DIR/zavro-test" ] && grep -q 'launching\|Output .* enabled\|listening' "$work/weston.log" &&
      break
    kill -0 "$weston_pid" 2>/dev/null || fail "weston ended at start"
    sleep 0.05
  done
  [ -S "$XDG_RUNTIME_DIR/zavro-test" ] || fail "weston did not start"
  export WAYLAND_DISPLAY=zavro-test
}

# start_openbox: a window manager in charge before the program starts.
start_openbox() {
  need openbox
  env XDG_CONFIG_HOME="$work" openbox --sm-disable --startup "touch '$work/wm.ready'" >"$work/wm.log" 2>&1 &
  wm_pid=$!
  kill_at_exit "$wm_pid"
  for _ in $(seq 400); do
    [ -e "$work/wm.ready" ] && return
    sleep 0.05
  done
  fail "openbox did not start"
}

# The X window of weston's output.
weston_window() {
  local deadline=$((SECONDS + bound)) w
  while :; do
    w=$(xwininfo -root -tree | awk '/"Weston Compositor/ { print $1; exit }')
    [ -n "$w" ] && { echo "$w"; return; }
    [ $SECONDS -lt $deadline ] || fail "no weston output window"
    sleep 0.05
  done
}

window_size() {
  local wid
  wid=$(find_window --onlyvisible) || fail "no window titled \"ZAVRO Othello\""
  xwininfo -id "$wid" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'
}

# opens_at SIZE WHAT COMMAND...: COMMAND (the program, with what it is
# given) opens its window at SIZE; a close signal then ends it with status 0.
opens_at() {
  local want=$1 what=$2 size
  shift 2
  "$@" 2>"$work/stderr" &
  app_pid=$!
  size=$(window_size)
  [ "$size" = "$want" ] || fail "$what: the window is $size, expected $want"
  kill -TERM "$app_pid"
  expect_exit 0
}

# title_bar [MOVED_FROM [WHOLE]]: in a screenshot of weston's output
# ($output), the window's own title bar at the frame's scale $fs: its left
# end, top and width ("X Y WIDTH"), and whether the close button shows the
# pointer over it ("hovered"). The bar's top row is the topmost with a run
# of light grey (the focused window's) as long as the bar left of the close
# button, which is light grey as well, or red under the pointer. With MOVED_FROM ("X Y"), only a bar elsewhere counts;
# with WHOLE, only a bar whose rows hold nothing but its grey and the
# title's black (left of the close button: the pointer is to be elsewhere).
# Prints nothing while none shows.
title_bar() {
  shot "$output" || return 0
  python3 - "$work/shot.ppm" "$fs" "${1:-}" "${2:-}" <<'PY'
import sys
path, fs, moved_from, whole = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
with open(path, "rb") as f:
    data = f.read()
fields, pos = [], 0
while len(fields) < 4:
    while data[pos:pos + 1].isspace():
        pos += 1
    end = pos
    while not data[end:end + 1].isspace():
        end += 1
    fields.append(data[pos:end])
    pos = end
w, h = int(fields[1]), int(fields[2])
pix = data[pos + 1:]
grey, black, red = b"\xaa\xaa\xaa", b"\x00\x00\x00", b"\xaa\x00\x00"
def at(x, y):
    i = (y * w + x) * 3
    return pix[i:i + 3]
title_h = close = 24 * fs
for y in range(h - title_h):
    row = pix[y * w * 3:(y + 1) * w * 3]
    x = row.find(grey * (640 * fs - close))
    while x >= 0 and x % 3:
        x = row.find(grey * (640 * fs - close), x + 1)
    if x < 0:
        continue
    x //= 3
    end = x
    while end < w and at(end, y) == grey:
        end += 1
    hovered = end + close <= w and at(end, y) == red and at(end + close - 1, y) == red
    width = end - x + (close if hovered else 0)
    # The topmost such row is the bar's top.
    bar = {at(i, j) for j in range(y, y + title_h) for i in range(x, x + width - close)}
    if moved_from != "%d %d" % (x, y) and (not whole or bar == {grey, black}):
        print(x, y, width, "hovered" if hovered else "")
    break
PY
}

# wait_title_bar [MOVED_FROM [WHOLE [HOVERED]]]: until title_bar finds the
# bar (with HOVERED, the close button hovered); sets bar_x, bar_y, bar_w.
wait_title_bar() {
  local deadline=$((SECONDS + bound)) found
  while :; do
    found=$(title_bar "${1:-}" "${2:-}")
    if [ -n "$found" ] && { [ -z "${3:-}" ] || [ "${found##* }" = hovered ]; }; then
      read -r bar_x bar_y bar_w _ <<<"$found"
      return
    fi
    [ $SECONDS -lt $deadline ] ||
      fail "no title bar of the window's own${1:+ away from $1}${3:+ with the close button hovered}"
    sleep 0.1
  done
}

# The codes of the keys, as the scripted front end takes them.
ENTER=13 DOWN=20480

case "$case_name" in
  wayland_plays)
    # weston's kiosk shell makes the window fill its 800 x 600 output: the
    # picture at scale 1, centred on black (weston's pointer, parked in a
    # corner, is left out of the shot). Keys come through weston's X
    # window; Alt+F4 ends the program with status 0.
    start_x 1024x768
    start_weston --backend=x11-backend.so --shell=kiosk-shell.so --use-pixman --width=800 --height=600
    output=$(weston_window)
    xdotool mousemove --window "$output" 798 598
    # weston has the X keyboard before the program's window maps, so that
    # it hands the keyboard on to the window as the window shows.
    xdotool windowfocus --sync "$output"
    picture=640x400+80+100
    env -u DISPLAY --default-signal=INT,QUIT "$exe" 2>"$work/stderr" &
    app_pid=$!
    wait_screen "$(expected)" "$output" "$picture"
    xdotool key 2
    wait_screen "$(expected 50)" "$output" "$picture"
    xdotool key --delay 60 Return Down
    wait_screen "$(expected 50 $ENTER $DOWN)" "$output" "$picture"
    xdotool key alt+F4
    expect_exit 0
    # And a close signal in a human turn.
    env -u DISPLAY --default-signal=INT,QUIT "$exe" 2>"$work/stderr" &
    app_pid=$!
    wait_screen "$(expected)" "$output" "$picture"
    xdotool key --delay 60 Return
    wait_screen "$(expected $ENTER)" "$output" "$picture"
    kill -TERM "$app_pid"
    expect_exit 0
    ;;

  wayland_frame_1 | wayland_frame_2)
    # weston's desktop shell draws no frames: the window draws its own, at
    # the output's scale (wayland_frame_2: 2), a title bar over the picture,
    # both sharp (the picture read back cell by cell in the palette's
    # colours, the bar only in its two), and the bar is not drawn again for
    # the cursor's blink. Dragging the title bar moves the window, dragging
    # its side resizes it, a double click on the bar maximises the window
    # and restores it, and a click on the close button ends the program with
    # status 0. (Pointer positions are in the output's device pixels, whole
    # logical ones at either scale.)
    fs=${case_name##*_}
    start_x 1800x1400
    start_weston --backend=x11-backend.so --use-pixman --width=800 --height=600 --scale="$fs"
    need python3
    output=$(weston_window)
    # Parked in the output's corner. weston's X back end moves its pointer
    # by the X pointer's steps, in logical pixels at its scale, from where it
    # had it: through the top left corner, where both stop, the two agree.
    park() {
      xdotool mousemove --window "$output" 1 1 mousemove --window "$output" 0 0 \
        mousemove --window "$output" $((800 * fs - 2)) $((600 * fs - 2))
    }
    park
    xdotool windowfocus --sync "$output"
    # What the program asks of weston is on its standard error (libwayland
    # names an object wl_surface@3, newer releases wl_surface#3).
    others_write_stderr=1
    env -u DISPLAY WAYLAND_DEBUG=1 --default-signal=INT,QUIT "$exe" 2>"$work/stderr" &
    app_pid=$!
    wait_title_bar "" whole
    [ "$bar_w" -eq $((640 * fs)) ] || fail "the title bar is $bar_w pixels wide, expected $((640 * fs))"
    wait_screen "$(expected)" "$output" $((640 * fs))x$((400 * fs))+"$bar_x"+$((bar_y + 24 * fs))
    # A game: while its cursor blinks, four pictures more are shown, none
    # with the bar's rows damaged.
    xdotool key Return
    wait_screen "$(expected $ENTER)" "$output" $((640 * fs))x$((400 * fs))+"$bar_x"+$((bar_y + 24 * fs))
    damaged() { grep -E 'wl_surface[@#][0-9]+\.damage_buffer\(' "$work/stderr" || true; }
    mark=$(damaged | wc -l) deadline=$((SECONDS + bound))
    while [ "$(damaged | wc -l)" -lt $((mark + 4)) ]; do
      [ $SECONDS -lt $deadline ] || fail "the cursor does not blink"
      sleep 0.1
    done
    redrawn=$(damaged | tail -n +$((mark + 1)) | awk -F '[(,]' -v bar=$((24 * fs)) '$3 + 0 < bar' | head -1)
    [ -z "$redrawn" ] || fail "the cursor's blink drew the title bar again: $redrawn"
    # wait_bar "X Y WIDTH" WHAT [PARTLY]: until the bar is there and that
    # wide, its rows whole (with PARTLY, only its top row: the pointer may
    # be over it).
    wait_bar() {
      local deadline=$((SECONDS + bound)) found="" whole=whole
      [ -z "${3:-}" ] || whole=""
      while :; do
        found=$(title_bar "" "$whole")
        [ "${found% *}" = "$1" ] && break
        [ $SECONDS -lt $deadline ] || fail "$2: the title bar is at (x y width) ${found:-nowhere}, expected $1"
        sleep 0.1
      done
      read -r bar_x bar_y bar_w _ <<<"$found"
    }
    # drag X Y DX DY "X Y WIDTH" WHAT: pressed at X, Y and dragged by DX, DY
    # until the bar is there and that wide, then let go. weston follows once
    # it has the window's request to move or resize: until the bar shows
    # that, the pointer keeps moving.
    drag() {
      local x=$1 y=$2 dx=$3 dy=$4 before step=0 deadline=$((SECONDS + bound))
      before=$(title_bar)
      xdotool mousemove --window "$output" "$x" "$y" mousedown 1
      while [ "$(title_bar)" = "$before" ]; do
        [ $SECONDS -lt $deadline ] || fail "$6 did nothing"
        step=$((1 - step))
        xdotool mousemove --window "$output" $((x + (dx + step) * fs)) $((y + dy * fs))
        sleep 0.1
      done
      xdotool mousemove --window "$output" $((x + dx * fs)) $((y + dy * fs))
      wait_bar "$5" "$6" partly
      xdotool mouseup 1
      park
      wait_bar "$5" "$6, let go"
    }
    # The title bar, dragged 60 across (to the left where the window is on
    # the right, to keep its bar whole on the output) and 40 down.
    dx=60
    [ "$bar_x" -lt $((80 * fs)) ] || dx=-60
    drag $((bar_x + 100 * fs)) $((bar_y + 20 * fs)) $dx 40 \
      "$((bar_x + dx * fs)) $((bar_y + 40 * fs)) $bar_w" "dragging the title bar by $dx x 40"
    # Its side (the right one, or the left where the right has no room),
    # dragged 40 out: 40 wider, the picture centred; the window keeps that
    # size when it is restored after being maximised.
    if [ $((bar_x + bar_w)) -le $((760 * fs)) ]; then
      drag $((bar_x + bar_w - 3 * fs)) $((bar_y + 200 * fs)) 40 0 \
        "$bar_x $bar_y $((680 * fs))" "dragging the window's right side 40 out"
    else
      drag $((bar_x + 2 * fs)) $((bar_y + 200 * fs)) -40 0 \
        "$((bar_x - 40 * fs)) $bar_y $((680 * fs))" "dragging the window's left side 40 out"
    fi
    wait_screen "$(expected $ENTER)" "$output" $((640 * fs))x$((400 * fs))+$((bar_x + 20 * fs))+$((bar_y + 24 * fs))
    # A double click on the bar: maximised, as wide as the output, the
    # picture centred under the bar; another: back to its place and size.
    restored="$bar_x $bar_y $bar_w"
    xdotool mousemove --window "$output" $((bar_x + 100 * fs)) $((bar_y + 20 * fs)) click --repeat 2 --delay 80 1
    park
    wait_bar "0 0 $((800 * fs))" "maximised"
    wait_screen "$(expected $ENTER)" "$output" $((640 * fs))x$((400 * fs))+$((80 * fs))+$((112 * fs))
    xdotool mousemove --window "$output" $((100 * fs)) $((20 * fs)) click --repeat 2 --delay 80 1
    park
    wait_bar "$restored" "restored"
    # The close button, the top right square of the bar: red under the
    # pointer, and a click on it is a close request.
    xdotool mousemove --window "$output" $((bar_x + bar_w - 12 * fs)) $((bar_y + 12 * fs))
    wait_title_bar "" "" hovered
    xdotool click 1
    expect_exit 0
    ;;

  wayland_display_closes)
    # The compositor ends under the game: status 1 and the program's own
    # line, as when an X display closes (a close request would be 0).
    start_x 1024x768
    start_weston --backend=x11-backend.so --shell=kiosk-shell.so --use-pixman --width=800 --height=600
    output=$(weston_window)
    xdotool mousemove --window "$output" 798 598
    env -u DISPLAY "$exe" 2>"$work/stderr" &
    app_pid=$!
    wait_screen "$(expected)" "$output" 640x400+80+100
    kill "$weston_pid" && wait "$weston_pid" 2>/dev/null
    weston_pid=""
    wait_exit
    [ "$status" -eq 1 ] || fail "exit status $status when the display closed, expected 1"
    grep -qx 'zavro-othello: the display closed' "$work/stderr" || fail "it said: $(cat "$work/stderr")"
    ;;

  wayland_output_scale)
    # An output of scale 2: the compositor asks for twice the pixels, and
    # the picture is drawn at scale 2 in them, sharp.
    start_x 1600x1000
    start_weston --backend=x11-backend.so --shell=kiosk-shell.so --use-pixman --width=700 --height=450 --scale=2
    output=$(weston_window)
    [ "$(xwininfo -id "$output" | awk '/Width:/ {print $2}')" = 1400 ] || fail "weston's output is not at scale 2"
    xdotool mousemove --window "$output" 1398 898
    env -u DISPLAY "$exe" 2>"$work/stderr" &
    app_pid=$!
    wait_screen "$(expected)" "$output" 1280x800+60+50
    kill -TERM "$app_pid"
    expect_exit 0
    ;;

  wayland_without_a_seat)
    # A headless weston has no seat, so no keyboard to play with: the
    # no-display line and status 1.
    need weston
    unset DISPLAY
    start_weston --backend=headless-backend.so
    status=0
    timeout "$bound" "$exe" 2>"$work/stderr" || status=$?
    [ "$status" -eq 1 ] || fail "exit status $status, expected 1"
    [ "$(cat "$work/stderr")" = "zavro-othello: no display available (the Wayland display zavro-test has no seat, so no keyboard); run zavro-othello-term to play in this terminal" ] ||
      fail "it said: $(cat "$work/stderr")"
    ;;

  x_where_wayland_cannot_show_it)
    # The same weston beside an X server that DISPLAY names: the game opens
    # its window on X instead, and says nothing of Wayland.
    start_x
    start_weston --backend=headless-backend.so
    start_app
    wait_screen "$(expected)"
    kill -TERM "$app_pid"
    expect_exit 0
    ;;

  xft_dpi_192)
    # A desktop at 192 dots per inch opens the window at scale 2; GDK_SCALE
    # and --scale win over it.
    start_x 1920x1080
    xprop -root -format RESOURCE_MANAGER 8s -set RESOURCE_MANAGER $'Xft.antialias:\t1\nXft.dpi:\t192\n'
    "$exe" 2>"$work/stderr" &
    app_pid=$!
    size=$(window_size)
    [ "$size" = 1280x800 ] || fail "at Xft.dpi 192 the window is $size, expected 1280x800"
    wait_screen "$(expected)" "$(find_window --onlyvisible)"
    kill -TERM "$app_pid"
    expect_exit 0
    opens_at 640x400 "GDK_SCALE=1" env GDK_SCALE=1 "$exe"
    opens_at 640x400 "--scale 1" "$exe" --scale 1
    ;;

  scale_counts_the_frame)
    # On 1280 x 1024 the window at scale 2 is 1280 pixels wide, and openbox's
    # frame makes it wider than the screen: --scale 2 is refused, and a
    # desktop at scale 2 gets scale 1. Without a window manager it fits.
    start_x 1280x1024
    start_openbox
    status=0
    "$exe" --scale 2 2>"$work/stderr" || status=$?
    [ "$status" -eq 2 ] || fail "--scale 2 with a frame: exit status $status, expected 2"
    [ "$(cat "$work/stderr")" = "zavro-othello: --scale 2 does not fit the screen's usable area of 1280 x 1024 with the window's frame; the largest scale that fits is 1" ] ||
      fail "--scale 2 with a frame said: $(cat "$work/stderr")"
    xprop -root -format RESOURCE_MANAGER 8s -set RESOURCE_MANAGER $'Xft.dpi:\t192\n'
    opens_at 640x400 "Xft.dpi 192 with a frame" "$exe"
    kill "$wm_pid" && wait "$wm_pid" 2>/dev/null
    wm_pid=""
    opens_at 1280x800 "--scale 2 without a frame" "$exe" --scale 2
    ;;

  *)
    fail "no such case"
    ;;
esac
echo "ok: $case_name"
