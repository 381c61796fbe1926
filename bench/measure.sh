# shellcheck shell=bash
# shellcheck disable=SC2154,SC2034 # app_pid, frame_tool, work: the caller's; startup_ms: for it
# What the window benches measure of a running program, and how they print
# it (bench/parts/20-window.sh, 25-wayland.sh, 26-desktops.sh). Source it;
# the program measured is the one whose process id is in app_pid.
#
#   frame_start PROGRAM [WIDTH HEIGHT [COMMAND...]]
#                           starts PROGRAM (as the last argument of COMMAND,
#                           say env VAR=VALUE, if given) and waits until its
#                           first frame of WIDTH x HEIGHT (640 x 400) is in
#                           the pixels of the X server DISPLAY names (a
#                           nested compositor's frames are in its window
#                           there), watched by $frame_tool; sets app_pid and
#                           startup_ms (from just before the start); the
#                           caller's $work holds the watcher's output
#   settle PREFIX           once the program has settled into its wait (1 s):
#                           idle CPU over 10 s, wake-ups (voluntary context
#                           switches) meanwhile, peak memory (VmHWM, KB) and
#                           threads into PREFIX_cpu, _wakeups, _hwm, _threads
#   stop                    asks the program to close (SIGTERM, which both
#                           front ends take for a close request), waits for
#                           its end and clears app_pid
#   wait_output PATTERN SOCKET X Y
#                           waits until a nested compositor's X window (its
#                           name matching PATTERN) and its Wayland socket
#                           (a path) are there, parks the pointer at X,Y of
#                           that window and gives it the keyboard; sets output
#   cpu_ns PID              CPU time the process has used, in nanoseconds
#   status_field PID FIELD  a field of /proc/PID/status (VmHWM, Threads, ...)
#   idle_cpu SECONDS        percent of one core $app_pid used meanwhile
#   median                  the median of the numbers on standard input
#   mb KB                   KB as "N.N MB"
#   ratio A B               A / B as "N.NNx" ("-" where B is 0)

stop() {
  kill -TERM "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
}

wait_output() {
  output=""
  for _ in $(seq 600); do
    output=$(xwininfo -root -tree | awk -v p="$1" '$0 ~ p { print $1; exit }')
    [ -n "$output" ] && [ -S "$2" ] && break
    sleep 0.05
  done
  [ -n "$output" ] || { echo "bench: the compositor did not start" >&2; exit 1; }
  sleep 1
  xdotool mousemove --window "$output" "$3" "$4"
  xdotool windowfocus --sync "$output"
  sleep 0.5
}

cpu_ns() { awk '{print $1}' "/proc/$1/schedstat"; }

status_field() { awk -v f="$2:" '$1 == f {print $2}' "/proc/$1/status"; }

idle_cpu() {
  local a b
  a=$(cpu_ns "$app_pid")
  sleep "$1"
  b=$(cpu_ns "$app_pid")
  awk -v a="$a" -v b="$b" -v s="$1" 'BEGIN {printf "%.2f", (b - a) / (s * 1e9) * 100}'
}

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

mb() { awk -v k="$1" 'BEGIN {printf "%.1f MB", k / 1024}'; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2fx", a / b; else print "-"}'; }

frame_start() {
  local out="$work/frame.$RANDOM" t0 t1 watcher program=$1 width=${2:-640} height=${3:-400}
  local run=("${@:4}")
  "$frame_tool" "$width" "$height" >"$out" &
  watcher=$!
  for _ in $(seq 1000); do
    grep -q '^ready$' "$out" && break
    sleep 0.01
  done
  t0=$(date +%s%N)
  "${run[@]}" "$program" 2>/dev/null &
  app_pid=$!
  wait "$watcher" || { echo "$program showed no frame of ${width}x$height on the X server" >&2; exit 1; }
  t1=$(sed -n 2p "$out")
  startup_ms=$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.1f", (b - a) / 1e6}')
}

settle() {
  local switches
  sleep 1
  switches=$(status_field "$app_pid" voluntary_ctxt_switches)
  eval "$1_cpu=$(idle_cpu 10)"
  eval "$1_wakeups=$(($(status_field "$app_pid" voluntary_ctxt_switches) - switches))"
  eval "$1_hwm=$(status_field "$app_pid" VmHWM)"
  eval "$1_threads=$(status_field "$app_pid" Threads)"
}
