#!/usr/bin/env bash
# End-to-end tests of zavro-othello as a native Wayland window under sway:
# a headless sway of the test's own (run unprivileged, as sway insists),
# with DISPLAY naming an X server as well, as a desktop session sets it. The
# window's facts come from sway (its shell and app id), its pixels from
# grim, keys from wtype; the screen is read back with the program's font.
#
#   sway_e2e.sh CASE ZAVRO_OTHELLO EXPECT CHECK
#
# CASE: scale_1, scale_2, scale_1_25, scale_1_5 (the output's scale, 1.25
# for 1_25; the program opens, plays and closes at it: by the close request
# the frame's close button sends, at scale 2 by Alt+F4), scale_change (the
# output's scale changes under the running game, and back) or key_repeat (a
# held arrow key repeats at sway's rate, and stops when it is released).
set -euo pipefail
case_name=$1 exe=$2 expect=$3 check=$4

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/lib/x_harness.sh
. "$here/../lib/x_harness.sh"
fail_logs=(sway.log)
screen_shot=sway_shot
app_id=invalid.zavro.othello

# start_sway SCALE [REPEAT_DELAY REPEAT_RATE]: a headless sway with one
# 1920 x 1200 output at SCALE; the program's window floats at the size it
# asks for, without a border, at 40, 40 (whole device pixels at every scale
# here). The keyboard repeats a held key after REPEAT_DELAY ms, REPEAT_RATE
# times a second; by default never in practice.
start_sway() {
  need sway swaymsg grim wtype setpriv python3 identify
  local runtime=$work/run
  chmod 755 "$work"
  mkdir -m 700 "$runtime"
  chown 65534:65534 "$runtime"
  cat >"$work/sway.config" <<CONFIG
output HEADLESS-1 resolution 1920x1200 position 0,0 scale $1
default_border normal
xwayland disable
for_window [app_id="$app_id"] floating enable, border none, move position 40 40
# The program repeats a held key itself, after the compositor's delay: by
# default out of reach, so that a key whose release comes late on a busy
# machine is one key.
input type:keyboard repeat_delay ${2:-3600000}
input type:keyboard repeat_rate ${3:-25}
CONFIG
  chmod 644 "$work/sway.config"
  setpriv --reuid=65534 --regid=65534 --clear-groups env -i PATH="$PATH" XDG_RUNTIME_DIR="$runtime" \
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway -c "$work/sway.config" >"$work/sway.log" 2>&1 &
  kill_at_exit $!
  export XDG_RUNTIME_DIR=$runtime
  local deadline=$((SECONDS + bound)) socket
  while :; do
    socket=$(find "$runtime" -maxdepth 1 -name 'sway-ipc.*' -print -quit)
    if [ -n "$socket" ] && [ -S "$runtime/wayland-1" ] && SWAYSOCK=$socket swaymsg -t get_outputs >/dev/null 2>&1; then
      break
    fi
    [ $SECONDS -lt $deadline ] || fail "sway did not start"
    sleep 0.05
  done
  export SWAYSOCK=$socket WAYLAND_DISPLAY=wayland-1
  scale=$1
}

# The sway version's fractional scales: from 1.8 on, sway offers them
# (wp_fractional_scale_v1); before, a client can only give a whole scale,
# which sway itself resamples to 1.25 or 1.5.
sway_fractional() {
  local v
  v=$(sway --version | grep -o '[0-9][0-9.]*' | head -1)
  [ "$(printf '%s\n1.8\n' "$v" | sort -V | head -1)" = 1.8 ]
}

# window_facts: "SHELL APP_ID X Y W H" of the program's window (its content
# in logical pixels), or nothing while there is none.
window_facts() {
  swaymsg -t get_tree | python3 -c '
import json, sys
def walk(n):
    if n.get("app_id") == sys.argv[1] or (n.get("name") == "ZAVRO Othello" and n.get("pid")):
        r, w = n["rect"], n["window_rect"]
        print(n.get("shell"), n.get("app_id"), r["x"] + w["x"], r["y"] + w["y"], w["width"], w["height"])
        sys.exit()
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        walk(c)
walk(json.load(sys.stdin))' "$app_id"
}

# wait_window: the window shows as a native xdg-shell window with the
# desktop entry's app id; sets facts.
wait_window() {
  local deadline=$((SECONDS + bound))
  while facts=$(window_facts) && [ -z "$facts" ]; do
    [ $SECONDS -lt $deadline ] || fail "no window appeared"
    sleep 0.05
  done
  read -r shell id _ <<<"$facts"
  [ "$shell" = xdg_shell ] || fail "the window is no native Wayland window: $facts"
  [ "$id" = "$app_id" ] || fail "the app id is $id, expected $app_id"
}

# sway_shot [SIZE]: the window's content in device pixels into
# $work/shot.ppm (and, given SIZE, WxH in device pixels, only at that size).
# shellcheck disable=SC2120 # called by wait_screen, with the SIZE it is given
sway_shot() {
  local x y w h
  read -r _ _ x y w h <<<"$(window_facts)"
  [ -n "${h:-}" ] || return 1
  timeout "$bound" grim -s "$scale" -g "$x,$y ${w}x$h" -t ppm "$work/shot.ppm" 2>"$work/import.err" &&
    { [ -z "${1:-}" ] || [ "$(identify -format %wx%h "$work/shot.ppm")" = "$1" ]; }
}

# type_keys KEY...: wtype's key names, one call each (wtype loses keys sent
# in one burst).
type_keys() {
  local k
  for k in "$@"; do
    wtype -s 400 -k "$k" || fail "wtype could not type $k"
  done
}

# set_scale SCALE: the output's scale changes; the floating window is put
# back at 40, 40, where the old layout may have left it off the output.
set_scale() {
  swaymsg output HEADLESS-1 scale "$1" >/dev/null || fail "sway could not set the scale $1"
  scale=$1
  swaymsg "[app_id=\"$app_id\"] move position 40 40" >/dev/null || fail "sway could not move the window"
}

# close_window: what the frame's close button sends (xdg_toplevel.close).
close_window() {
  swaymsg "[app_id=\"$app_id\"] kill" >/dev/null || fail "sway could not close the window"
}

ENTER=13 ESC=27 DOWN=20480 RIGHT=19712

case "$case_name" in
  scale_1 | scale_2 | scale_1_25 | scale_1_5)
    # DISPLAY names a working X server too: the game still takes Wayland.
    start_x
    s=${case_name#scale_}
    start_sway "${s/_/.}"
    launch_app
    wait_window
    sharp=1
    case $scale in 1.*) sway_fractional || sharp="" ;; esac
    if [ -n "$sharp" ]; then
      wait_screen "$(expected)"
      type_keys 2 Return Down
      wait_screen "$(expected 50 $ENTER $DOWN)"
    else
      echo "note: $(sway --version) has no fractional scales; at $scale only the compositor scales, with blur"
      type_keys 2 Return Down
    fi
    if [ "$scale" = 2 ]; then
      # F11: fullscreen on the whole output (1920 x 1200 device pixels, the
      # picture at 3), and back; the game never sees the key.
      type_keys F11
      wait_screen "$(expected 50 $ENTER $DOWN)" 1920x1200
      type_keys F11
      wait_screen "$(expected 50 $ENTER $DOWN)" 1280x800
      # Alt+F4 through the compositor's keymap (wtype's own) is a close
      # request too.
      wtype -s 400 -M alt -k F4 -m alt || fail "wtype could not type Alt+F4"
    else
      close_window
    fi
    expect_exit 0
    ;;

  scale_change)
    start_x
    start_sway 1
    launch_app
    wait_window
    wait_screen "$(expected)"
    set_scale 2
    wait_screen "$(expected)"
    type_keys Return
    set_scale 1
    wait_screen "$(expected $ENTER)"
    close_window
    expect_exit 0
    ;;

  key_repeat)
    # Right held for 2.5 s, repeating after 0.5 s once a second: the cursor
    # moves from A1 more than one square and, wrapping at 8, less than 8,
    # however late a busy machine delivers the press or the release. Esc
    # and Enter after the release (suspend, resume) are seen only once all
    # before them was read; the cursor then stays where it is.
    start_x
    start_sway 1 500 1
    launch_app
    wait_window
    wait_screen "$(expected)"
    type_keys Return
    wait_screen "$(expected $ENTER)"
    # (wtype waits first, as in type_keys: a key pressed as its keyboard
    # comes is only among the keys held at the window's keyboard enter.)
    wtype -s 400 -P Right -s 2500 -p Right || fail "wtype could not hold Right"
    type_keys Escape Return
    screens=() rights=("$RIGHT")
    for _ in 2 3 4 5 6 7; do
      rights+=("$RIGHT")
      screens+=("$(expected $ENTER "${rights[@]}" $ESC $ENTER)")
    done
    deadline=$((SECONDS + bound)) seen=""
    while [ -z "$seen" ]; do
      [ $SECONDS -lt $deadline ] || fail "the cursor did not move 2 to 7 squares (last seen: $(cat "$work/check.out" 2>/dev/null))"
      sleep 0.1
      sway_shot || continue
      for i in "${!screens[@]}"; do
        if "$check" "${screens[$i]}" "$work/shot.ppm" >"$work/check.out" 2>"$work/check.err" &&
          [ "$(cat "$work/check.out")" != "blink off" ]; then
          seen=$i
          break
        fi
      done
    done
    # Two periods of the repeat later, the first shot that shows the cursor
    # shows it where it was.
    sleep 2
    while sway_shot || fail "no screenshot of the window"; do
      "$check" "${screens[$seen]}" "$work/shot.ppm" >"$work/check.out" 2>"$work/check.err" ||
        fail "the cursor moved on after the key was released ($((seen + 2)) squares before)"
      [ "$(cat "$work/check.out")" = "blink off" ] || break
      sleep 0.1
    done
    close_window
    expect_exit 0
    ;;

  *)
    fail "no such case"
    ;;
esac
echo "ok: $case_name"
