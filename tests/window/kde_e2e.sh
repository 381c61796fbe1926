#!/usr/bin/env bash
# End-to-end tests of zavro-othello as a native Wayland window under KDE's
# compositor: a kwin_wayland of the test's own, in a window of the test's
# Xvfb (its X11 windowed back end), with a D-Bus session bus and settings of
# its own, and DISPLAY naming the Xvfb for the program too, as a Plasma
# session sets it (to Xwayland). KWin draws the frame (xdg-decoration, its
# Breeze style). The window's facts come from a KWin script run over D-Bus
# (its app id as KWin's desktop file name, its geometry), keys through
# KWin's X window (xdotool), pictures are screenshots of that window.
#
#   kde_e2e.sh CASE ZAVRO_OTHELLO EXPECT CHECK
#
# CASE: scale_1, scale_2, scale_1_25, scale_1_5: KWin's output at that
# scale (1.25 for 1_25); the program opens natively with the desktop
# entry's app id and KWin's frame, plays, sharp, and the frame's close
# button ends it with status 0.
set -euo pipefail
case_name=$1 exe=$2 expect=$3 check=$4

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/lib/x_harness.sh
. "$here/../lib/x_harness.sh"
fail_logs=(kwin.log)
screen_shot=kde_shot
app_id=invalid.zavro.othello
kwin_pid=""

# KWin, asked to end while a client is still connected, may take its time:
# it is ended first, given 5 s, then killed.
stop_kwin() {
  [ -n "$kwin_pid" ] || return 0
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  kill "$kwin_pid" 2>/dev/null || return 0

  for _ in $(seq 50); do
    kill -0 "$kwin_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$kwin_pid" 2>/dev/null || true
  wait "$kwin_pid" 2>/dev/null || true
}
trap 'stop_kwin; cleanup' EXIT

# start_kwin SCALE: KWin's output of 1920 x 1200 device pixels at SCALE, on
# a D-Bus session bus of its own; WAYLAND_DISPLAY names it.
start_kwin() {
  need kwin_wayland dbus-daemon gdbus convert
  scale=$1
  local runtime=$work/run config=$work/config
  mkdir -m 700 "$runtime"
  mkdir -p "$config" "$work/home"
  # The program repeats a held key itself, after the compositor's delay:
  # none here, so that a key whose release comes late on a busy machine is
  # one key.
  printf '[Keyboard]\nKeyRepeat=nothing\nKeyboardRepeating=2\n' >"$config/kcminputrc"
  # KWin 6 takes its outputs' scale from its output configuration, not from
  # --scale (which sizes the window only): the window's output, X11-0, at
  # SCALE. KWin 5 reads no such file.
  cat >"$config/kwinoutputconfig.json" <<JSON
[
  {"name": "outputs", "data": [{"connectorName": "X11-0", "scale": $scale,
    "mode": {"width": 1920, "height": 1200, "refreshRate": 60000}}]},
  {"name": "setups", "data": [{"lidClosed": false, "outputs": [{"enabled": true, "outputIndex": 0,
    "position": {"x": 0, "y": 0}, "priority": 0}]}]}
]
JSON
  mkfifo "$work/bus.address"
  dbus-daemon --session --nofork --nopidfile --address="unix:path=$runtime/bus" --print-address=3 \
    3>"$work/bus.address" >"$work/dbus.log" 2>&1 &
  kill_at_exit $!
  local address=""
  read -r -t "$bound" address <"$work/bus.address" || true
  [ -n "$address" ] || fail "the D-Bus session bus did not start"
  export DBUS_SESSION_BUS_ADDRESS=$address XDG_RUNTIME_DIR=$runtime
  # kwin_wayland has a file capability (to raise its limits), which a
  # container may refuse to exec: a copy has none.
  cp "$(command -v kwin_wayland)" "$work/kwin_wayland"
  # Its scripts' print() comes as debug messages of the category js.
  env HOME="$work/home" XDG_CONFIG_HOME="$config" QT_LOGGING_RULES='js.debug=true' \
    QT_MESSAGE_PATTERN='%{category}: %{message}' \
    "$work/kwin_wayland" --x11-display "$DISPLAY" --width "$(awk -v s="$scale" 'BEGIN {print 1920 / s}')" \
    --height "$(awk -v s="$scale" 'BEGIN {print 1200 / s}')" --scale "$scale" \
    --socket zavro-kde --no-lockscreen --no-global-shortcuts --no-kactivities >"$work/kwin.log" 2>&1 &
  kwin_pid=$!
  local deadline=$((SECONDS + bound))
  while ! { [ -S "$runtime/zavro-kde" ] && output=$(xwininfo -root -tree | awk '/^ +0x[0-9a-f]+ "KDE Wayland Compositor/ { print $1; exit }') && [ -n "$output" ] &&
    gdbus introspect --session --dest org.kde.KWin --object-path /Scripting >/dev/null 2>&1; }; do
    kill -0 "$kwin_pid" 2>/dev/null || fail "kwin_wayland ended at start"
    [ $SECONDS -lt $deadline ] || fail "kwin_wayland did not start"
    sleep 0.05
  done
  export WAYLAND_DISPLAY=zavro-kde
  xdotool mousemove --window "$output" 0 0
  timeout "$bound" xdotool windowfocus --sync "$output" || fail "KWin's window did not take the focus"
}

# window_facts: facts becomes "APP_ID NO_BORDER FX FY FW FH X Y W H" of
# the program's window as KWin has it (its frame's and its content's
# geometry, in logical pixels), or nothing while there is none. Each look
# loads and runs a script of its own, which prints a line tagged with its
# number.
looks=0
window_facts() {
  looks=$((looks + 1))
  local tag="zavro-facts-$looks"
  cat >"$work/$tag.js" <<JS
var list = workspace.windowList ? workspace.windowList() : workspace.clientList();
for (var i = 0; i < list.length; i++) {
  var c = list[i], f = c.frameGeometry, b = c.bufferGeometry;
  if (c.caption == "ZAVRO Othello")
    print("$tag " + c.desktopFileName + " " + c.noBorder + " " + f.x + " " + f.y + " " + f.width + " " + f.height
      + " " + b.x + " " + b.y + " " + b.width + " " + b.height);
}
print("$tag end " + workspace.virtualScreenSize.width);
JS
  gdbus call --session --dest org.kde.KWin --object-path /Scripting \
    --method org.kde.kwin.Scripting.loadScript "$work/$tag.js" "$tag" >/dev/null &&
    gdbus call --session --dest org.kde.KWin --object-path /Scripting --method org.kde.kwin.Scripting.start >/dev/null ||
    fail "KWin did not run a script"
  local deadline=$((SECONDS + bound))
  until grep -q "^js: $tag end " "$work/kwin.log"; do
    [ $SECONDS -lt $deadline ] || fail "KWin's script printed nothing"
    sleep 0.05
  done
  facts=$(sed -n "s/^js: $tag \(.* .* .*\)$/\1/p" "$work/kwin.log" | head -1)
  logical_width=$(sed -n "s/^js: $tag end \([0-9]*\)$/\1/p" "$work/kwin.log" | head -1)
  gdbus call --session --dest org.kde.KWin --object-path /Scripting \
    --method org.kde.kwin.Scripting.unloadScript "$tag" >/dev/null || fail "KWin did not unload a script"
}

# wait_window: the window shows in KWin with the desktop entry's app id
# and KWin's frame; sets facts.
wait_window() {
  local deadline=$((SECONDS + bound)) id no_border
  while window_facts && [ -z "$facts" ]; do
    [ $SECONDS -lt $deadline ] || fail "no window appeared"
    sleep 0.1
  done
  read -r id no_border _ <<<"$facts"
  [ "$id" = "$app_id" ] || fail "the app id is $id, expected $app_id"
  [ "$no_border" = false ] || fail "KWin draws no frame around the window"
}

# device N: N logical pixels in device pixels, rounded as KWin places them.
device() { awk -v n="$1" -v s="$scale" 'BEGIN {printf "%d", n * s + 0.5}'; }

# kde_shot: the window's content in device pixels into $work/shot.ppm.
# KWin's X window shows its output in device pixels.
kde_shot() {
  local x y w h device_width
  read -r _ _ _ _ _ _ x y w h <<<"$facts"
  device_width=$(xwininfo -id "$output" | awk '/Width:/ { print $2 }')
  [ "$device_width" = "$(device "$logical_width")" ] ||
    fail "KWin's output is $device_width device pixels wide, $logical_width logical ones at scale $scale"
  timeout "$bound" import -window "$output" -crop "$(device "$w")x$(device "$h")+$(device "$x")+$(device "$y")" \
    -depth 8 "ppm:$work/shot.ppm" 2>"$work/import.err"
}

ENTER=13 DOWN=20480

case "$case_name" in
  scale_1 | scale_2 | scale_1_25 | scale_1_5)
    start_x 1920x1200
    s=${case_name#scale_}
    start_kwin "${s/_/.}"
    launch_app
    wait_window
    wait_screen "$(expected)"
    # No X window: KWin, without Xwayland, shows Wayland windows only, and
    # the program made none on the X server that DISPLAY names.
    if xdotool search --name '^ZAVRO Othello$' >/dev/null 2>&1; then
      fail "the program opened an X window"
    fi
    keys 2 Return Down
    wait_screen "$(expected 50 $ENTER $DOWN)"
    # Breeze's close button: the title bar's right end, its centre 19
    # logical pixels left of the frame's right edge and 18 below its top.
    read -r _ _ fx fy fw _ <<<"$facts"
    # (KWin 6 gives fractional logical coordinates at fractional scales.)
    xdotool mousemove --window "$output" "$(device "$(awk -v x="$fx" -v w="$fw" 'BEGIN {print x + w - 19}')")" \
      "$(device "$(awk -v y="$fy" 'BEGIN {print y + 18}')")" click 1
    expect_exit 0
    ;;

  *)
    fail "no such case"
    ;;
esac
echo "ok: $case_name"
