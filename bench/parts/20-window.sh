#!/usr/bin/env bash
# The window version under Xvfb, beside a bare SDL2 window (software
# framebuffer, 640 x 400, filled once; a key press fills the rectangle of
# player 1's label) built from bench/window/:
#   - idle CPU over 10 s in the menu (and, for the game, while the cursor
#     blinks), from the kernel's count of the process's time on a CPU;
#   - start-up: from just before the program is started to the moment its
#     first full frame has reached the X server's pixels (seen from outside
#     in the server's DAMAGE events by bench/window/first_frame.cpp), the
#     median of 9 starts of each, taken in turns;
#   - key to screen: from a key press sent to the X server (XTEST) to the
#     window's pixels changing (a DAMAGE event), the median and 99th
#     percentile of 100 presses of 1 in the menu (player 1's label changes);
#   - peak memory (VmHWM) and threads, from /proc;
#   - the same idle CPU, memory and threads on an X screen of depth 30,
#     where the program draws in a buffer of its own.
# Needs ROOT and BUILD_DIR (bench/run sets them).
# The figures (win_cpu, bare_hwm, ...) are set by name, with eval:
# shellcheck disable=SC2154
set -euo pipefail
: "${ROOT:?}" "${BUILD_DIR:?}"
exe="$BUILD_DIR/zavro-othello"
if [ ! -x "$exe" ]; then
  echo "window: $exe is not built; skipped"
  exit 0
fi
for tool in Xvfb xdotool pkg-config; do
  if ! command -v "$tool" >/dev/null; then
    echo "window: $tool is missing; skipped"
    exit 0
  fi
done

# The bare window and the X tools, built with the game (bench/CMakeLists.txt).
bare="$BUILD_DIR/bench/zavro-bench-bare-sdl"
frame_tool="$BUILD_DIR/bench/zavro-bench-first-frame"
key_tool="$BUILD_DIR/bench/zavro-bench-key-to-screen"
for tool in "$bare" "$frame_tool" "$key_tool"; do
  if [ ! -x "$tool" ]; then
    echo "window: $tool is not built (configure with -DZAVRO_BENCH=ON, as bench/run does)" >&2
    exit 1
  fi
done

work=$(mktemp -d)
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  stop_x
  rm -rf "$work"
}
trap cleanup EXIT

# start_x DEPTH: a private X server of 1024 x 768 at this depth.
# shellcheck source=scripts/servers.sh
source "$ROOT/scripts/servers.sh"
# shellcheck source=bench/measure.sh
source "$ROOT/bench/measure.sh"
start_x() { start_xvfb "$work" 1024x768 "$1" || exit 1; }
stop_x() { stop_xvfb; }
start_x 24

# start PROGRAM: starts it and waits for its first full frame; sets app_pid
# and startup_ms.
start() { frame_start "$1"; }

# launch PROGRAM NAME: starts it and waits until its window (titled NAME)
# is mapped; sets app_pid.
launch() {
  "$1" 2>/dev/null &
  app_pid=$!
  timeout 60 xdotool search --sync --onlyvisible --name "$2" >/dev/null ||
    { echo "window: $1 showed no window" >&2; exit 1; }
}


# Start-up: the two programs take turns, so that both meet the same load.
bare_times=() win_times=()
for _ in $(seq 9); do
  start "$bare"
  bare_times+=("$startup_ms")
  stop
  start "$exe"
  win_times+=("$startup_ms")
  stop
done
bare_startup=$(printf '%s\n' "${bare_times[@]}" | median)
win_startup=$(printf '%s\n' "${win_times[@]}" | median)

# settled PROGRAM NAME PREFIX: idle CPU, peak memory and threads into
# PREFIX_*.
settled() {
  launch "$1" "$2"
  settle "$3"
}

percentile() { sort -n | awk -v p="$1" '{v[NR] = $1} END {i = int(NR * p / 100 + 0.999); if (i < 1) i = 1; printf "%.2f", v[i]}'; }

# key_latency NAME_PATTERN PREFIX: 100 presses of 1 into the running
# program's window; median and 99th percentile into PREFIX_key50, _key99.
key_latency() {
  local wid samples="$work/keys.$2"
  wid=$(xdotool search --onlyvisible --name "$1" | head -1)
  "$key_tool" "$wid" 1 100 >"$samples"
  eval "$2_key50=$(percentile 50 <"$samples")"
  eval "$2_key99=$(percentile 99 <"$samples")"
}

settled "$bare" '^bare SDL2 window$' bare
[ -n "$key_tool" ] && key_latency '^bare SDL2 window$' bare
stop
settled "$exe" '^ZAVRO Othello$' win
[ -n "$key_tool" ] && key_latency '^ZAVRO Othello$' win
# In a game the cursor blinks: four small redraws a second.
wid=$(xdotool search --onlyvisible --name '^ZAVRO Othello$' | head -1)
xdotool windowfocus --sync "$wid" key Return
sleep 1
win_blink_cpu=$(idle_cpu 10)
stop

# Depth 30: SDL has no surface for it; the program draws in its own buffer.
stop_x
start_x 30
settled "$bare" '^bare SDL2 window$' bare30
stop
settled "$exe" '^ZAVRO Othello$' win30
stop

echo "window idle CPU (menu, 10 s): $win_cpu % of one core (bare SDL2 window: $bare_cpu %)"
echo "window CPU while the cursor blinks (game, 10 s): $win_blink_cpu % of one core"
echo "window start-up to the first full frame: $win_startup ms, median of 9" \
  "(bare SDL2 window: $bare_startup ms; $(ratio "$win_startup" "$bare_startup"))"
echo "window peak memory (VmHWM): $(mb "$win_hwm") (bare SDL2 window: $(mb "$bare_hwm");" \
  "$(ratio "$win_hwm" "$bare_hwm"))"
echo "window threads: $win_threads (bare SDL2 window: $bare_threads)"
if [ -n "$key_tool" ]; then
  echo "window key to screen (1 in the menu, 100 presses): median $win_key50 ms," \
    "99th percentile $win_key99 ms (bare SDL2 window: median $bare_key50 ms, 99th percentile $bare_key99 ms;" \
    "$(ratio "$win_key50" "$bare_key50") at the median)"
else
  echo "window key to screen: skipped (no XTEST or DAMAGE headers: libxtst-dev, libxdamage-dev)"
fi
echo "window at depth 30, idle CPU (menu, 10 s): $win30_cpu % of one core (bare SDL2 window: $bare30_cpu %)"
echo "window at depth 30, peak memory (VmHWM): $(mb "$win30_hwm") (bare SDL2 window, which draws" \
  "nothing there: $(mb "$bare30_hwm"); at depth 24: $(mb "$bare_hwm"), $(ratio "$win30_hwm" "$bare_hwm"))"
echo "window at depth 30, threads: $win30_threads (bare SDL2 window: $bare30_threads)"
