#!/usr/bin/env bash
# End-to-end tests of zavro-othello as a native Wayland window under GNOME's
# compositor: a mutter of the test's own, nested in a window of the test's
# Xvfb, with a D-Bus session bus and settings of its own, and DISPLAY naming
# the Xvfb for the program too, as a GNOME session sets it (to Xwayland).
# mutter draws no frame: the program draws its own. Keys come through
# mutter's X window (xdotool), pictures are screenshots of it.
#
#   gnome_e2e.sh CASE ZAVRO_OTHELLO EXPECT CHECK
#
# CASE: scale_1, scale_2, scale_1_25, scale_1_5: mutter's monitor at that
# scale (1.25 for 1_25; the fractional ones with mutter's
# scale-monitor-framebuffer); the program opens natively; at 1 and 2 it
# plays, sharp, below a title bar of its own whose close button ends it, at
# 1.25 and 1.5 it ends by the close request mutter sends for Alt+F4.
set -euo pipefail
case_name=$1 exe=$2 expect=$3 check=$4

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/lib/x_harness.sh
. "$here/../lib/x_harness.sh"
fail_logs=(mutter.log)
screen_shot=gnome_shot

# start_mutter SCALE: a nested mutter with one 1920 x 1200 monitor at SCALE,
# on a D-Bus session bus of its own; WAYLAND_DISPLAY names it. Its settings
# come from a key file: no key repeat (a key whose release comes late on a
# busy machine is one key) and, at a fractional scale, fractional scales.
start_mutter() {
  need mutter dbus-daemon convert
  scale=$1
  local runtime=$work/run config=$work/config features="[]"
  mkdir -m 700 "$runtime"
  mkdir -p "$config/glib-2.0/settings" "$work/home"
  case $scale in *.*) features="['scale-monitor-framebuffer']" ;; esac
  cat >"$config/glib-2.0/settings/keyfile" <<KEYFILE
[org/gnome/mutter]
experimental-features=$features

[org/gnome/desktop/peripherals/keyboard]
repeat=false
KEYFILE
  mkfifo "$work/bus.address"
  dbus-daemon --session --nofork --nopidfile --address="unix:path=$runtime/bus" --print-address=3 \
    3>"$work/bus.address" >"$work/dbus.log" 2>&1 &
  kill_at_exit $!
  local address=""
  read -r -t "$bound" address <"$work/bus.address" || true
  [ -n "$address" ] || fail "the D-Bus session bus did not start"
  export DBUS_SESSION_BUS_ADDRESS=$address XDG_RUNTIME_DIR=$runtime
  env HOME="$work/home" XDG_CONFIG_HOME="$config" GSETTINGS_BACKEND=keyfile \
    MUTTER_DEBUG_DUMMY_MODE_SPECS=1920x1200 MUTTER_DEBUG_DUMMY_MONITOR_SCALES="$scale" \
    mutter --nested --wayland --no-x11 --wayland-display=zavro-gnome >"$work/mutter.log" 2>&1 &
  mutter_pid=$!
  kill_at_exit "$mutter_pid"
  local deadline=$((SECONDS + bound))
  while ! { [ -S "$runtime/zavro-gnome" ] && output=$(xwininfo -root -tree | awk '/^ +0x[0-9a-f]+ "mutter": / { print $1; exit }') && [ -n "$output" ]; }; do
    kill -0 "$mutter_pid" 2>/dev/null || fail "mutter ended at start"
    [ $SECONDS -lt $deadline ] || fail "mutter did not start"
    sleep 0.05
  done
  export WAYLAND_DISPLAY=zavro-gnome
  # mutter's pointer, parked in a corner away from the window; its keyboard
  # from the X server's.
  xdotool mousemove --window "$output" 0 0
  timeout "$bound" xdotool windowfocus --sync "$output" || fail "mutter's window did not take the focus"
}

# The mutter version's fractional scales: from 44 on, mutter offers them
# (wp_fractional_scale_v1); before, a client can only give a whole scale,
# which mutter itself resamples to 1.25 or 1.5.
mutter_fractional() {
  local v
  v=$(mutter --version | grep -o '[0-9][0-9.]*' | head -1)
  [ "${v%%.*}" -ge 44 ]
}

# black_lines FILE W H ROWS|COLS MIN: the first and last row (column) of
# the image FILE, W x H pixels, with MIN or more pure black pixels in it.
black_lines() {
  local size=1x$3! n=$2
  [ "$4" = COLS ] && size=$2x1! n=$3
  convert "$1" -fill white +opaque black -negate -colorspace gray -scale "$size" -depth 16 txt:- |
    awk -F'[ ,:()]+' -v n="$n" -v axis="$4" -v min="$5" 'NR > 1 && $3 * n / 65535 >= min - 0.5 { i = axis == "ROWS" ? $2 : $1; if (first == "") first = i; last = i }
      END { if (first == "") exit 1; print first, last }'
}

# gnome_box: the box of the window's content (below the title bar) in
# mutter's output, as "X Y W H", into box, and the output's screenshot
# into $work/output.ppm. The content's corners are black (the picture's
# first and last cells are blank, and black surrounds a picture that does
# not fill the content), and nothing else on the output is black in many
# pixels of a line (the pointer has a few, the title bar's text less than
# a quarter of the window's width; every row of the picture is a third
# black or more): the box spans the columns of 64 black pixels or more
# and the rows black in a quarter of its width.
gnome_box() {
  local w h rows cols
  xwininfo -id "$output" >/dev/null 2>&1 &&
    timeout "$bound" import -window "$output" -depth 8 "ppm:$work/output.ppm" 2>"$work/import.err" &&
    read -r w h < <(identify -format '%w %h\n' "$work/output.ppm") &&
    cols=$(black_lines "$work/output.ppm" "$w" "$h" COLS 64) &&
    read -r left right <<<"$cols" &&
    rows=$(black_lines "$work/output.ppm" "$w" "$h" ROWS $(((right - left + 1) / 4))) ||
    return 1
  read -r top bottom <<<"$rows"
  box="$left $top $((right - left + 1)) $((bottom - top + 1))"
}

# gnome_shot: the window's content (in device pixels, $content: the box's
# lower right corner is the content's) into $work/shot.ppm.
gnome_shot() {
  local x y w h
  gnome_box || return 1
  read -r x y w h <<<"$box"
  x=$((x + w - ${content%x*})) y=$((y + h - ${content#*x}))
  [ "$x" -ge 0 ] && [ "$y" -ge 0 ] &&
    convert "$work/output.ppm" -crop "$content+$x+$y" +repage "ppm:$work/shot.ppm" 2>>"$work/import.err" &&
    content_at="$x $y"
}

# The window is no X window: the program made none on the X server that
# DISPLAY names, and mutter, without Xwayland, shows Wayland windows only.
not_on_x() {
  if xdotool search --name '^ZAVRO Othello$' >/dev/null 2>&1; then
    fail "the program opened an X window"
  fi
}

ENTER=13 DOWN=20480

case "$case_name" in
  scale_1 | scale_2)
    # The content in device pixels, the picture at the scale, sharp.
    start_x 1920x1200
    start_mutter "${case_name#scale_}"
    content=$((640 * scale))x$((400 * scale))
    launch_app
    wait_screen "$(expected)"
    not_on_x
    keys 2 Return Down
    wait_screen "$(expected 50 $ENTER $DOWN)"
    # The program's own title bar above it, 24 high, light grey while the
    # window has the focus; a click in the middle of its close button, the
    # bar's right end (docs/window.md), ends the program with status 0.
    read -r x y <<<"$content_at"
    bar=$(convert "$work/output.ppm" -format "%[pixel:p{$((x + 2 * scale)),$((y - 2 * scale))}]" info:)
    case $bar in
      'srgb(170,170,170)' | 'gray(170)' | 'grey(170)') ;;
      *) fail "no title bar of the window's own above it (the colour there is $bar)" ;;
    esac
    xdotool mousemove --window "$output" $((x + 628 * scale)) $((y - 12 * scale)) click 1
    expect_exit 0
    ;;

  scale_1_25 | scale_1_5)
    # mutter's nested output shows a monitor of fractional scale in its
    # logical pixels, so that only the size of the window's content (black
    # from edge to edge, below the title bar) tells the scale the program
    # took: where mutter offers fractional scales, the size whose device
    # pixels hold the picture at 2 below a title bar of 48 (docs/window.md:
    # 1024 x 680 at 1.25, the bar 38.4 high), else 640 x 400 (drawn at 2
    # and shrunk by mutter).
    start_x 1920x1200
    s=${case_name#scale_}
    start_mutter "${s/_/.}"
    size="640 400"
    if mutter_fractional; then
      case $scale in 1.25) size="1024 642" ;; 1.5) size="854 534" ;; esac
    else
      echo "note: $(mutter --version | head -1) has no fractional scales; at $scale only the compositor scales, with blur"
    fi
    launch_app
    # (mutter's filter may blur the outermost pixels into the background.)
    read -r want_w want_h <<<"$size"
    deadline=$((SECONDS + bound))
    until gnome_box && read -r _ _ w h <<<"$box" && [ $(((w - want_w) ** 2)) -le 4 ] && [ $(((h - want_h) ** 2)) -le 4 ]; do
      [ $SECONDS -lt $deadline ] || fail "no window of ${size/ /x} appeared at scale $scale (last seen: ${box:-none})"
      sleep 0.1
    done
    not_on_x
    keys alt+F4
    expect_exit 0
    ;;

  *)
    fail "no such case"
    ;;
esac
echo "ok: $case_name"
