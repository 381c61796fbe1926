#!/usr/bin/env bash
# The window version under Xvfb, beside a bare SDL2 window (software
# framebuffer, 640 x 400, filled once) built from bench/window/:
#   - idle CPU over 10 s in the menu (and, for the game, while the cursor
#     blinks), from the kernel's count of the process's time on a CPU;
#   - start-up: from just before the program is started to the moment its
#     first full frame has been handed to the X server (the program logs it
#     when ZAVRO_BENCH=1 is set), the median of 9 starts of each, taken in
#     turns;
#   - peak memory (VmHWM) and threads, from /proc.
# Needs ROOT and BUILD_DIR (bench/run sets them).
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

# The bare window, built here with the same compiler and optimisation.
bare_dir="$BUILD_DIR/bench-window"
bare="$bare_dir/bare_sdl_window"
src="$ROOT/bench/window/bare_sdl_window.cpp"
if [ ! -x "$bare" ] || [ "$src" -nt "$bare" ]; then
  mkdir -p "$bare_dir"
  # shellcheck disable=SC2046
  "${CXX:-c++}" -O2 -std=c++20 -o "$bare" "$src" $(pkg-config --cflags --libs sdl2)
fi

work=$(mktemp -d)
xvfb_pid="" app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  grep -q '^[0-9]' "$work/display" 2>/dev/null && break
  sleep 0.1
done
export DISPLAY=":$(head -1 "$work/display")"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

# CPU time of a process in nanoseconds.
cpu_ns() { awk '{print $1}' "/proc/$1/schedstat"; }

# start PROGRAM: starts it and waits for its first frame; sets app_pid and
# startup_ms.
start() {
  local log="$work/stderr.$RANDOM" t0 t1
  t0=$(date +%s%N)
  ZAVRO_BENCH=1 "$1" 2>"$log" &
  app_pid=$!
  for _ in $(seq 1000); do
    grep -q 'first frame at' "$log" && break
    sleep 0.01
  done
  t1=$(sed -n 's/.*first frame at \([0-9]*\)\.\([0-9]*\).*/\1\2/p' "$log")
  [ -n "$t1" ] || { echo "window: $1 showed no frame" >&2; exit 1; }
  startup_ms=$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.1f", (b - a) / 1e6}')
}

stop() {
  kill -TERM "$app_pid"  # SDL turns it into a quit event: a close request
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
}

# idle_cpu SECONDS: percent of one core the running program used.
idle_cpu() {
  local a b
  a=$(cpu_ns "$app_pid")
  sleep "$1"
  b=$(cpu_ns "$app_pid")
  awk -v a="$a" -v b="$b" -v s="$1" 'BEGIN {printf "%.2f", (b - a) / (s * 1e9) * 100}'
}

status_field() { awk -v f="$2:" '$1 == f {print $2}' "/proc/$1/status"; }

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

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

# settled PROGRAM PREFIX: idle CPU, peak memory and threads into PREFIX_*.
settled() {
  start "$1"
  sleep 1  # let it settle into its wait
  eval "$2_cpu=$(idle_cpu 10)"
  eval "$2_hwm=$(status_field "$app_pid" VmHWM)"
  eval "$2_threads=$(status_field "$app_pid" Threads)"
}

settled "$bare" bare
stop
settled "$exe" win
# In a game the cursor blinks: four small redraws a second.
wid=$(xdotool search --onlyvisible --name '^ZAVRO Othello$' | head -1)
xdotool windowfocus --sync "$wid" key Return
sleep 1
win_blink_cpu=$(idle_cpu 10)
stop

mb() { awk -v k="$1" 'BEGIN {printf "%.1f MB", k / 1024}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2fx", a / b; else print "-"}'; }

echo "window idle CPU (menu, 10 s): $win_cpu % of one core (bare SDL2 window: $bare_cpu %)"
echo "window CPU while the cursor blinks (game, 10 s): $win_blink_cpu % of one core"
echo "window start-up to the first full frame: $win_startup ms, median of 9" \
  "(bare SDL2 window: $bare_startup ms; $(ratio "$win_startup" "$bare_startup"))"
echo "window peak memory (VmHWM): $(mb "$win_hwm") (bare SDL2 window: $(mb "$bare_hwm");" \
  "$(ratio "$win_hwm" "$bare_hwm"))"
echo "window threads: $win_threads (bare SDL2 window: $bare_threads)"
