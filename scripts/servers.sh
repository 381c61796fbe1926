# shellcheck shell=bash
# Private X and tmux servers, the one way the tests, the benches,
# scripts/screenshots and CI start them. Source this file from bash.
#
#   start_xvfb DIR [SCREEN [DEPTH]]   an Xvfb of its own (default 1024x768,
#                                     depth 24) on a display number it picks
#                                     itself, without autorepeat; exports
#                                     DISPLAY (and unsets WAYLAND_DISPLAY and
#                                     SDL_VIDEODRIVER, so that programs use
#                                     it), sets xvfb_pid;
#                                     its log is DIR/xvfb.log. Returns 1,
#                                     showing the log, if it does not start.
#   stop_xvfb                         ends it (nothing if none is running)
#   start_tmux SOCKET COLSxROWS COMMAND
#                                     a tmux server on SOCKET, as a UTF-8
#                                     client without the user's configuration,
#                                     with one session "zt" of that size
#                                     running COMMAND
#   tmux_on SOCKET ARGS...            tmux on that server in the same way
#   stop_tmux SOCKET                  ends that server

xvfb_pid=""

start_xvfb() {
  local dir=$1 screen=${2:-1024x768} depth=${3:-24} number=""
  # -noreset: by default the server resets when its last client goes, and
  # refuses the connections that come meanwhile. -r: no autorepeat, so a key
  # whose release comes late (a typing tool held up on a busy machine) is
  # still one key, not a press repeated. -displayfd: it writes its number
  # once it takes connections, into a pipe that a server that fails closes,
  # so the read below ends either way.
  rm -f "$dir/xvfb.display"
  mkfifo "$dir/xvfb.display" || return 1
  Xvfb -displayfd 3 -screen 0 "${screen}x$depth" -nolisten tcp -noreset -r \
    3>"$dir/xvfb.display" 2>"$dir/xvfb.log" &
  xvfb_pid=$!
  read -r -t 120 number <"$dir/xvfb.display" || true
  rm -f "$dir/xvfb.display"
  if [ -z "$number" ]; then
    cat "$dir/xvfb.log" >&2
    stop_xvfb
    return 1
  fi
  export DISPLAY=":$number"
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER
}

stop_xvfb() {
  [ -n "$xvfb_pid" ] || return 0
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
}

tmux_on() {
  local socket=$1
  shift
  LC_ALL=C.UTF-8 tmux -u -f /dev/null -S "$socket" "$@"
}

start_tmux() {
  local size=$2
  tmux_on "$1" new-session -d -s zt -x "${size%x*}" -y "${size#*x}" "$3"
}

stop_tmux() { tmux_on "$1" kill-server >/dev/null 2>&1 || true; }
