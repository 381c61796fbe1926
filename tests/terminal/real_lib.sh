# shellcheck shell=bash
# Helpers for cases of zavro-othello-term in real terminal programs on a
# private Xvfb (tests/terminal/desktop_e2e.sh). Source after e2e/lib.sh.
#
#   rt_need TOOL...          each tool is installed, or the case fails naming it
#   rt_start_x               a private Xvfb (scripts/servers.sh); ended with the case
#   rt_spawn CMD...          CMD in the background, ended with the case
#   rt_script FILE CMD       a script for a terminal to run: records the
#                            terminal's size before (FILE.before), runs CMD,
#                            records its status (FILE.status), then sleeps,
#                            its pid in FILE.pid
#   rt_tty_size PID          the rows and columns of PID's terminal
#   rt_wait_file FILE [what] until FILE exists and is not empty
#   rt_focus_all PATTERN     gives the keyboard to the windows whose class
#                            matches PATTERN (there is no window manager)

rt_pids=()
rt_dir=

rt_cleanup() {
  local pid
  for pid in "${rt_pids[@]}"; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  rt_pids=()
  stop_xvfb
  [ -n "$rt_dir" ] && rm -rf "$rt_dir"
  rt_dir=
}

rt_setup() {
  [ -n "$rt_dir" ] && return 0
  rt_dir=$(mktemp -d "${TMPDIR:-/tmp}/rt.XXXXXX")
  trap 'rt_cleanup; zt_cleanup' EXIT
  trap 'exit 1' HUP INT TERM  # cleaned up on the way out
}

rt_need() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || zt_fail "$tool is not installed (see scripts/packages/test)"
  done
}

rt_start_x() {
  rt_setup
  rt_need Xvfb xdotool
  start_xvfb "$rt_dir" 1280x1024 || zt_fail "Xvfb does not start"
}

rt_spawn() {
  "$@" </dev/null >>"$rt_dir/spawned.log" 2>&1 &
  rt_pids+=($!)
}

rt_script() {
  local file=$1
  shift
  {
    echo '#!/bin/sh'
    echo "echo \$\$ >'$file.pid'"
    echo "stty size >'$file.before'"
    echo "$*"
    echo "echo \$? >'$file.status'"
    echo 'exec sleep 600'
  } >"$file"
  chmod +x "$file"
}

rt_tty_size() {
  python3 -c '
import fcntl, os, struct, sys, termios
fd = os.open(f"/proc/{sys.argv[1]}/fd/0", os.O_RDONLY | os.O_NOCTTY)
rows, cols, _, _ = struct.unpack("HHHH", fcntl.ioctl(fd, termios.TIOCGWINSZ, bytes(8)))
print(rows, cols)' "$1" 2>/dev/null
}

rt_size_is() { [ "$(rt_tty_size "$1")" = "$2" ]; }

rt_wait_file() { zt_poll "${2:-$1}" test -s "$1"; }

rt_focus_all() {
  local w
  for w in $(xdotool search --class "$1" 2>/dev/null); do
    xdotool windowfocus --sync "$w" 2>/dev/null || true
  done
}
