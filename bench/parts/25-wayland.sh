#!/usr/bin/env bash
# The window version's Wayland window beside its X window and the bare
# windows of each (bench/window/bare_wayland_window.cpp, a 640 x 400 wl_shm
# toplevel filled once; bench/window/bare_sdl_window.cpp on X):
#   - start-up: from just before the program starts to its first frame
#     reaching the display server: on Wayland the moment a headless sway
#     maps the window (which it does on the window's first buffer; sway's
#     "window new" event), on X the moment the first full frame has reached
#     Xvfb's pixels (bench/window/first_frame.cpp); the median of 9 starts
#     of each, taken in turns;
#   - idle CPU and wake-ups (voluntary context switches) over 10 s in the
#     menu, CPU while the cursor blinks over 10 s
#     in a game, at 640 x 400 and then as large as sway tiles the window on
#     its 1280 x 800 output (the X window resized to the same), peak memory
#     (VmHWM) and threads;
#   - the same where the compositor draws no frame and the window draws its
#     own title bar (as on GNOME): weston's desktop shell on the same Xvfb
#     (its X back end, pixman), start-up until the window's first frame
#     (640 x 424 with its title bar) is in Xvfb's pixels, as on X. Without
#     weston these lines are skipped.
# sway runs as an unprivileged user (it refuses root) with a runtime folder
# of its own and the pixman renderer: no GPU is needed.
# Needs ROOT and BUILD_DIR (bench/run sets them).
# The figures (wl_cpu, x_hwm, ...) are set by name, with eval:
# shellcheck disable=SC2154
set -euo pipefail
: "${ROOT:?}" "${BUILD_DIR:?}"
exe="$BUILD_DIR/zavro-othello"
if [ ! -x "$exe" ]; then
  echo "wayland: $exe is not built; skipped"
  exit 0
fi
for tool in sway swaymsg wtype setpriv Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "wayland: $tool is missing; skipped"
    exit 0
  fi
done

# The bare windows and the first-frame watcher, built with the game
# (bench/CMakeLists.txt).
bare_wl="$BUILD_DIR/bench/zavro-bench-bare-wayland"
bare_x="$BUILD_DIR/bench/zavro-bench-bare-sdl"
frame_tool="$BUILD_DIR/bench/zavro-bench-first-frame"
for tool in "$bare_wl" "$bare_x" "$frame_tool"; do
  if [ ! -x "$tool" ]; then
    echo "wayland: $tool is not built (configure with -DZAVRO_BENCH=ON, as bench/run does)" >&2
    exit 1
  fi
done

work=$(mktemp -d)
chmod 755 "$work"
app_pid="" sway_pid="" events_pid="" weston_pid=""
cleanup() {
  local pid
  # sway's end ends the event reader too.
  for pid in "$app_pid" "$sway_pid" "$events_pid" "$weston_pid"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
# shellcheck source=scripts/servers.sh
source "$ROOT/scripts/servers.sh"
# shellcheck source=bench/measure.sh
source "$ROOT/bench/measure.sh"


# ---- Wayland: a headless sway with one 1280 x 800 output at scale 1.
runtime="$work/run"
mkdir -m 700 "$runtime"
chown 65534:65534 "$runtime"
cat >"$work/sway.config" <<CONFIG
output HEADLESS-1 resolution 1280x800 position 0,0 scale 1
default_border normal
xwayland disable
for_window [title="."] floating enable
input type:keyboard repeat_delay 3600000
CONFIG
chmod 644 "$work/sway.config"
setpriv --reuid=65534 --regid=65534 --clear-groups env -i PATH="$PATH" XDG_RUNTIME_DIR="$runtime" \
  WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  sway -c "$work/sway.config" >"$work/sway.log" 2>&1 &
sway_pid=$!
for _ in $(seq 600); do
  socket=$(find "$runtime" -maxdepth 1 -name 'sway-ipc.*' -print -quit)
  [ -n "$socket" ] && [ -S "$runtime/wayland-1" ] && SWAYSOCK=$socket swaymsg -t get_outputs >/dev/null 2>&1 && break
  sleep 0.05
done
[ -n "$socket" ] || { echo "wayland: sway did not start" >&2; exit 1; }
export XDG_RUNTIME_DIR=$runtime SWAYSOCK=$socket
wl_env=(env -u DISPLAY WAYLAND_DISPLAY=wayland-1)

# Each window event of sway, with the moment it came (nanoseconds).
swaymsg -t subscribe -m '["window"]' | while IFS= read -r line; do
  echo "${EPOCHREALTIME/./}000 $line"
done >"$work/events" &
events_pid=$!
sleep 0.5

# wl_start PROGRAM: starts it on sway and waits until sway maps its window;
# sets app_pid and startup_ms.
wl_start() {
  local before t0 t1=""
  before=$(grep -c '"change": "new"' "$work/events" || true)
  t0=$(date +%s%N)
  "${wl_env[@]}" "$1" 2>/dev/null &
  app_pid=$!
  for _ in $(seq 3000); do
    t1=$(grep '"change": "new"' "$work/events" | sed -n "$((before + 1))p" | awk '{print $1}') || true
    [ -n "$t1" ] && break
    sleep 0.01
  done
  [ -n "$t1" ] || { echo "wayland: $1 showed no window" >&2; exit 1; }
  startup_ms=$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.1f", (b - a) / 1e6}')
}

# ---- X: a private Xvfb, the same program with WAYLAND_DISPLAY unset.
start_xvfb "$work" 1280x1024 24 || exit 1
x_env=(env -u WAYLAND_DISPLAY DISPLAY="$DISPLAY")
# x_start PROGRAM [WIDTH HEIGHT [ENV...]]: starts it (with env ENV, by
# default on X) and waits until its first frame of WIDTH x HEIGHT (default
# 640 x 400) is in Xvfb's pixels; sets app_pid and startup_ms.
x_start() {
  local run=("${x_env[@]}")
  [ $# -gt 3 ] && run=("${@:4}")
  frame_start "$1" "${2:-640}" "${3:-400}" "${run[@]}"
}

# Start-up, in turns.
declare -A times
for _ in $(seq 9); do
  for who in bare_wl wl bare_x x; do
    case $who in
      bare_wl) wl_start "$bare_wl" ;;
      wl) wl_start "$exe" ;;
      bare_x) x_start "$bare_x" ;;
      x) x_start "$exe" ;;
    esac
    times[$who]+="$startup_ms "
    stop
  done
done
for who in bare_wl wl bare_x x; do
  # shellcheck disable=SC2086 # the times, one a word
  eval "${who}_startup=$(printf '%s\n' ${times[$who]} | median)"
done

# settled WHO: the program started as WHO, settled into its wait: idle CPU,
# peak memory and threads into WHO_*.
settled() {
  case $1 in
    bare_wl) wl_start "$bare_wl" ;;
    wl) wl_start "$exe" ;;
    bare_x) x_start "$bare_x" ;;
    x) x_start "$exe" ;;
  esac
  settle "$1"
}
settled bare_wl
stop
settled bare_x
stop
# In a game the cursor blinks: at 640 x 400, then with the window as large
# as sway tiles it on its output.
settled wl
WAYLAND_DISPLAY=wayland-1 wtype -s 100 -k Return
sleep 1
wl_blink=$(idle_cpu 10)
wl_blink_hwm=$(status_field "$app_pid" VmHWM)
swaymsg '[app_id="invalid.zavro.othello"] floating disable' >/dev/null
sleep 1
tiled=$(swaymsg -t get_tree | python3 -c '
import json, sys
def walk(n):
    if n.get("app_id") == "invalid.zavro.othello":
        print("%dx%d" % (n["window_rect"]["width"], n["window_rect"]["height"])); sys.exit()
    for c in n.get("nodes", []) + n.get("floating_nodes", []): walk(c)
walk(json.load(sys.stdin))')
wl_tiled_blink=$(idle_cpu 10)
wl_tiled_hwm=$(status_field "$app_pid" VmHWM)
stop
settled x
wid=$(DISPLAY=$DISPLAY xdotool search --onlyvisible --name '^ZAVRO Othello$' | head -1)
xdotool windowfocus --sync "$wid" key Return
sleep 1
x_blink=$(idle_cpu 10)
x_blink_hwm=$(status_field "$app_pid" VmHWM)
xdotool windowsize --sync "$wid" "${tiled%x*}" "${tiled#*x}"
sleep 1
x_tiled_blink=$(idle_cpu 10)
x_tiled_hwm=$(status_field "$app_pid" VmHWM)
stop

# ---- Wayland without the compositor's frame: weston's desktop shell on the
# same Xvfb, one colour behind the window and no panel (nothing else
# changes its pixels); its pointer parked in a corner, its X window given
# the keyboard, as a desktop has it.
framed=""
if command -v weston >/dev/null && command -v xwininfo >/dev/null; then
  weston_run="$work/weston-run"
  mkdir -m 700 "$weston_run"
  printf '[shell]\nbackground-color=0xff204060\nbackground-image=\npanel-position=none\n[keyboard]\nrepeat-delay=3600000\n' \
    >"$work/weston.ini"
  XDG_RUNTIME_DIR=$weston_run weston --config="$work/weston.ini" --socket=zavro-bench --idle-time=0 \
    --backend=x11-backend.so --use-pixman --width=1000 --height=700 >"$work/weston.log" 2>&1 &
  weston_pid=$!
  wait_output '"Weston Compositor' "$weston_run/zavro-bench" 998 698
  w_env=(env -u DISPLAY XDG_RUNTIME_DIR="$weston_run" WAYLAND_DISPLAY=zavro-bench)
  times[framed]="" times[bare_framed]=""
  for _ in $(seq 9); do
    x_start "$exe" 640 424 "${w_env[@]}"
    times[framed]+="$startup_ms "
    stop
    x_start "$bare_wl" 640 400 "${w_env[@]}"
    times[bare_framed]+="$startup_ms "
    stop
  done
  # shellcheck disable=SC2086 # the times, one a word
  framed_startup=$(printf '%s\n' ${times[framed]} | median)
  # shellcheck disable=SC2086
  bare_framed_startup=$(printf '%s\n' ${times[bare_framed]} | median)
  x_start "$exe" 640 424 "${w_env[@]}"
  settle framed
  xdotool key Return
  sleep 1
  framed_blink=$(idle_cpu 10)
  framed_blink_hwm=$(status_field "$app_pid" VmHWM)
  stop
  framed=1
fi

echo "wayland start-up to the first frame: $wl_startup ms, median of 9 (X: $x_startup ms," \
  "$(ratio "$wl_startup" "$x_startup"); bare Wayland window: $bare_wl_startup ms; bare SDL2 window on X: $bare_x_startup ms)"
echo "wayland peak memory (VmHWM) in the menu: $(mb "$wl_hwm") (X: $(mb "$x_hwm"), $(ratio "$wl_hwm" "$x_hwm");" \
  "bare Wayland window: $(mb "$bare_wl_hwm"); bare SDL2 window on X: $(mb "$bare_x_hwm"))"
echo "wayland peak memory after 10 s of a game: $(mb "$wl_blink_hwm") (X: $(mb "$x_blink_hwm")," \
  "$(ratio "$wl_blink_hwm" "$x_blink_hwm")); then at $tiled: $(mb "$wl_tiled_hwm") (X: $(mb "$x_tiled_hwm")," \
  "$(ratio "$wl_tiled_hwm" "$x_tiled_hwm"))"
echo "wayland idle CPU (menu, 10 s): $wl_cpu % of one core, $wl_wakeups wake-ups (X: $x_cpu %, $x_wakeups wake-ups;" \
  "bare Wayland window: $bare_wl_cpu %, $bare_wl_wakeups wake-ups)"
echo "wayland CPU while the cursor blinks (game, 10 s): $wl_blink % of one core at 640 x 400" \
  "(X: $x_blink %, $(ratio "$wl_blink" "$x_blink")); at $tiled: $wl_tiled_blink % (X: $x_tiled_blink %)"
echo "wayland threads: $wl_threads (X: $x_threads; bare Wayland window: $bare_wl_threads)"
if [ -z "$framed" ]; then
  echo "wayland with the window's own frame: weston or xwininfo is missing; skipped"
  exit 0
fi
echo "wayland with the window's own frame (weston's desktop shell): start-up to the first frame" \
  "$framed_startup ms, median of 9 (X: $x_startup ms, $(ratio "$framed_startup" "$x_startup");" \
  "bare Wayland window there: $bare_framed_startup ms)"
echo "wayland with the window's own frame: peak memory in the menu $(mb "$framed_hwm") (X: $(mb "$x_hwm")," \
  "$(ratio "$framed_hwm" "$x_hwm")), after 10 s of a game $(mb "$framed_blink_hwm") (X: $(mb "$x_blink_hwm")," \
  "$(ratio "$framed_blink_hwm" "$x_blink_hwm"))"
echo "wayland with the window's own frame: idle CPU (menu, 10 s) $framed_cpu %, $framed_wakeups wake-ups;" \
  "CPU while the cursor blinks (game, 10 s) $framed_blink % (X: $x_blink %, $(ratio "$framed_blink" "$x_blink"));" \
  "threads $framed_threads"
