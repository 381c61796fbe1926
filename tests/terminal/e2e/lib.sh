# shellcheck shell=bash
# Helpers for end-to-end tests of zavro-othello-term in tmux. Source this
# file from bash; see cases.sh for examples.
#
# Every test gets its own temporary directory and its own tmux server on a
# socket inside it, so tests never touch a user's tmux and can run in
# parallel. Waits poll the pane until what is expected shows up, within a
# bound that a correct program meets on an overloaded machine (ZT_TIMEOUT
# seconds, 30), and a failure prints the pane.
#
#   zt_need_tmux                  fail the test when tmux is missing
#   zt_start [options] [--] [cmd] start the program in a new pane (see below);
#                                 a second call first ends the first one
#   zt_keys KEY...                tmux send-keys (Enter, Escape, Up, C-c, 1, ...)
#   zt_text / zt_styled           the pane as text / with colours (SGR codes)
#   zt_row N [--styled]           row N (1-based) of the pane
#   zt_wait_text ERE [what]       wait until the pane's text matches ERE
#   zt_wait_styled ERE [what]     the same for the pane with colours
#   zt_wait_row N ERE [what]      wait until row N matches ERE
#   zt_wait_gone ERE [what]       wait until the pane's text no longer matches
#   zt_flag NAME                  a tmux pane format, e.g. alternate_on
#   zt_wait_flag NAME VALUE       wait until the pane format has that value
#   zt_pid                        the program's process id
#   zt_mark_read, zt_wait_read N  wait until the program has read N bytes
#                                 more than at the mark (keys taken)
#   zt_wait_exit                  wait for the program to end; prints its status
#   zt_expect_restored            the pane's terminal is as before the program
#   zt_resize COLS ROWS           resize the window
#   zt_fail MESSAGE               fail the test, showing the pane
#
# zt_start options: --size COLSxROWS (default 80x25), --term NAME (TERM for
# the program, default tmux-256color), --locale NAME (LC_ALL, default
# C.UTF-8), --shell-trap 'TRAP' (a trap command for the wrapping shell, e.g.
# "'' HUP"). The program runs inside a bash that records the terminal modes
# before and after it and its exit status, in $ZT_DIR, and prints
# "EXIT=<status>" on the pane when it ends; the pane stays open after that.
# A command given after -- replaces the plain program call, e.g.
#   zt_start -- '"$ZT_BIN" </dev/null'

ZT_BIN=${ZAVRO_TERM_BIN:-}
ZT_TIMEOUT=30  # the bound of tests/lib/x_harness.sh and tests/lib/browser.py too
ZT_DIR=
ZT_SOCK=
ZT_SESSION=  # the pane's session: every process started in the pane
ZT_TARGET=zt:0.0
ZT_SHELL_TITLE=zt-shell-title  # the pane's title before the program

# Whatever the caller's locale, the patterns here are matched in UTF-8 (a
# minimal system has C.UTF-8 and nothing else); the program gets the locale
# that zt_start gives it.
export LC_ALL=C.UTF-8
unset LANGUAGE

zt_log() { printf '%s\n' "$*" >&2; }

zt_fail() {
  zt_log "FAIL: $*"
  if [ -n "$ZT_SOCK" ] && zt_tmux has-session -t zt 2>/dev/null; then
    zt_log "---- pane ----"
    zt_text >&2 || true
    zt_log "---- pane with colours (cat -v) ----"
    zt_styled | cat -v >&2 || true
    zt_log "--------------"
    [ -s "$ZT_DIR/check.out" ] && zt_log "last word of the screen oracle: $(cat "$ZT_DIR/check.out")"
  fi
  exit 1
}

zt_need_tmux() {
  command -v tmux >/dev/null 2>&1 || zt_fail "tmux is not installed (scripts/packages/test)"
}

zt_setup() {
  [ -n "$ZT_BIN" ] || zt_fail "ZAVRO_TERM_BIN is not set"
  [ -x "$ZT_BIN" ] || zt_fail "no program at $ZT_BIN"
  ZT_DIR=$(mktemp -d "${TMPDIR:-/tmp}/zt.XXXXXX")
  trap zt_cleanup EXIT
  trap 'exit 1' HUP INT TERM  # cleaned up on the way out
}

# Ends every process of the pane's session (the program, the pane's shell
# and whatever it left running, stopped ones too), then the tmux server.
zt_cleanup() {
  if [ -n "$ZT_SESSION" ]; then
    local stat dir
    local -a fields left
    for _ in 1 2 3; do
      left=()
      for dir in /proc/[0-9]*; do
        read -r stat 2>/dev/null <"$dir/stat" || continue
        read -r -a fields <<<"${stat##*) }"  # state, ppid, pgrp, session, ...
        [ "${fields[3]}" = "$ZT_SESSION" ] && [ "${fields[0]}" != Z ] && left+=("${dir#/proc/}")
      done
      [ ${#left[@]} -eq 0 ] && break
      kill -KILL "${left[@]}" 2>/dev/null
      sleep 0.05
    done
  fi
  if [ -n "$ZT_SOCK" ]; then
    stop_tmux "$ZT_SOCK"
  fi
  [ -n "$ZT_DIR" ] && rm -rf "$ZT_DIR"
  ZT_DIR='' ZT_SOCK='' ZT_SESSION=
}

# shellcheck source=scripts/servers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/servers.sh"

# tmux on our private socket, as a UTF-8 client with no user configuration.
zt_tmux() { tmux_on "$ZT_SOCK" "$@"; }

zt_start() {
  local size=80x25 term=tmux-256color locale=C.UTF-8 trap_cmd='' cmd='"$ZT_BIN"'
  while [ $# -gt 0 ]; do
    case $1 in
      --size) size=$2; shift 2 ;;
      --term) term=$2; shift 2 ;;
      --locale) locale=$2; shift 2 ;;
      --shell-trap) trap_cmd=$2; shift 2 ;;
      --) shift; cmd=$*; break ;;
      *) zt_fail "zt_start: unknown option $1" ;;
    esac
  done
  zt_need_tmux
  [ -z "$ZT_SESSION" ] || zt_cleanup  # a fresh start after an earlier one
  [ -n "$ZT_DIR" ] || zt_setup
  ZT_SOCK=$ZT_DIR/tmux.sock
  local script=$ZT_DIR/pane.sh
  {
    echo 'ZT_BIN=$1; ZT_DIR=$2'
    echo 'ulimit -c 0'  # no core files from the fatal-signal cases
    [ -n "$trap_cmd" ] && echo "trap $trap_cmd"
    echo 'stty -g >"$ZT_DIR/stty.before"'
    echo "printf '\\033]2;%s\\007' '$ZT_SHELL_TITLE'"  # the title to come back
    echo "$cmd"
    echo 'status=$?'
    echo 'echo "$status" >"$ZT_DIR/status.tmp"; mv "$ZT_DIR/status.tmp" "$ZT_DIR/status"'
    echo 'stty -g >"$ZT_DIR/stty.after" 2>/dev/null'
    echo 'echo "EXIT=$status"'
    # The pane stays as the program left it (a dead pane would scroll).
    echo 'exec sleep 86400'
  } >"$script"
  start_tmux "$ZT_SOCK" "$size" \
    "cd '$ZT_DIR' && exec env TERM=$term LC_ALL=$locale bash $script '$ZT_BIN' '$ZT_DIR'" ||
    zt_fail "cannot start tmux"
  # tmux starts the pane as the leader of a session of its own.
  ZT_SESSION=$(zt_flag pane_pid)
  [ -n "$ZT_SESSION" ] || zt_fail "no pane"
}

zt_keys() { zt_tmux send-keys -t "$ZT_TARGET" "$@"; }
zt_text() { zt_tmux capture-pane -p -t "$ZT_TARGET"; }
zt_styled() { zt_tmux capture-pane -p -e -t "$ZT_TARGET"; }
zt_row() {
  if [ "${2:-}" = --styled ]; then zt_styled | sed -n "$1p"; else zt_text | sed -n "$1p"; fi
}
zt_flag() { zt_tmux display-message -p -t "$ZT_TARGET" "#{$1}"; }
zt_resize() { zt_tmux resize-window -t zt -x "$1" -y "$2"; }

zt_now_ms() { local t=${EPOCHREALTIME/[.,]/}; echo $((t / 1000)); }

# zt_poll WHAT COMMAND...: runs COMMAND until it succeeds or time is up.
# The start of the last try that failed is left in zt_missed_at (unchanged
# when the first try succeeds): what COMMAND waits for came after it.
# shellcheck disable=SC2034 # read by the cases
zt_missed_at=0
zt_poll() {
  local what=$1 at
  shift
  local deadline=$(($(zt_now_ms) + ZT_TIMEOUT * 1000))
  until at=$(zt_now_ms) && "$@"; do
    # shellcheck disable=SC2034 # read by the cases
    zt_missed_at=$at
    [ "$(zt_now_ms)" -lt "$deadline" ] || zt_fail "timed out after ${ZT_TIMEOUT}s waiting for: $what"
    sleep 0.05
  done
}

zt_match_text() { zt_text | grep -Eq -- "$1"; }
zt_match_styled() { zt_styled | grep -Eq -- "$1"; }
zt_match_row() { zt_row "$1" | grep -Eq -- "$2"; }
zt_match_row_styled() { zt_row "$1" --styled | grep -Eq -- "$2"; }
zt_no_match_text() { ! zt_text | grep -Eq -- "$1"; }
zt_flag_is() { [ "$(zt_flag "$1")" = "$2" ]; }

zt_wait_text() { zt_poll "${2:-text /$1/}" zt_match_text "$1"; }
zt_wait_styled() { zt_poll "${2:-styled /$1/}" zt_match_styled "$1"; }
zt_wait_row() { zt_poll "${3:-row $1 /$2/}" zt_match_row "$1" "$2"; }
zt_wait_row_styled() { zt_poll "${3:-styled row $1 /$2/}" zt_match_row_styled "$1" "$2"; }
zt_wait_gone() { zt_poll "${2:-no /$1/}" zt_no_match_text "$1"; }
zt_wait_flag() { zt_poll "${3:-#{$1} = $2}" zt_flag_is "$1" "$2"; }

zt_ppid() {
  local stat fields
  read -r stat 2>/dev/null <"/proc/$1/stat" || return 1
  read -r -a fields <<<"${stat##*) }"  # after the command name: state, ppid, ...
  echo "${fields[1]}"
}

# The program's pid: the process running ZT_BIN below the pane's shell.
zt_pid() {
  local pane_pid dir pid
  pane_pid=$(zt_flag pane_pid)
  for dir in /proc/[0-9]*; do
    [ "$dir/exe" -ef "$ZT_BIN" ] || continue
    pid=${dir#/proc/}
    while [ -n "$pid" ] && [ "$pid" -gt 1 ]; do
      pid=$(zt_ppid "$pid") || break
      if [ "$pid" = "$pane_pid" ]; then
        echo "${dir#/proc/}"
        return 0
      fi
    done
  done
  return 1
}

# The state letter of a process (R, S, T, Z, ...), or nothing once it is gone.
zt_proc_state() {
  local stat fields
  read -r stat 2>/dev/null <"/proc/$1/stat" || return 0
  read -r -a fields <<<"${stat##*) }"
  echo "${fields[0]}"
}

zt_wait_pid() {
  zt_poll "the program's process" zt_pid >/dev/null
  zt_pid
}

# How many bytes the program has read so far (from the terminal and its
# own signal pipe): zt_mark_read takes the count, zt_wait_read N waits until
# it has read at least N more, i.e. taken the keys sent since the mark.
zt_read_count() {
  local line
  while read -r line; do
    case $line in rchar:*) echo "${line#rchar: }" && return 0 ;; esac
  done 2>/dev/null <"/proc/$1/io"
  return 1
}
zt_mark_read() {
  ZT_READ_PID=$(zt_wait_pid)
  ZT_READ_MARK=$(zt_read_count "$ZT_READ_PID") || zt_fail "cannot see what the program reads"
}
zt_has_read() { [ "$(zt_read_count "$ZT_READ_PID")" -ge $((ZT_READ_MARK + $1)) ]; }
zt_wait_read() { zt_poll "the program to read $1 more bytes" zt_has_read "$1"; }

zt_has_status() { [ -f "$ZT_DIR/status" ]; }

# Waits until the program has ended; prints its exit status.
zt_wait_exit() {
  zt_poll "the program to end" zt_has_status
  cat "$ZT_DIR/status"
}

zt_expect_status() {
  local status
  status=$(zt_wait_exit)
  [ "$status" = "$1" ] || zt_fail "exit status $status, expected $1"
}

# After the program: the normal screen, the cursor shown, the keypad back in
# normal mode, default colours for what the shell prints, the title as the
# shell had it, and the terminal modes exactly as before.
#   zt_expect_restored [TYPED]   TYPED: a pattern of what a case typed when the
#                                program may have ended already, which the
#                                terminal then echoes before the EXIT line
zt_expect_restored() {
  local exit_line="^(${1:-})EXIT="
  zt_wait_text "$exit_line" "the shell's EXIT line"
  local flag
  for flag in alternate_on:0 cursor_flag:1 keypad_flag:0 keypad_cursor_flag:0 insert_flag:0; do
    [ "$(zt_flag "${flag%:*}")" = "${flag#*:}" ] ||
      zt_fail "#{${flag%:*}} is $(zt_flag "${flag%:*}") after the program, expected ${flag#*:}"
  done
  zt_styled | grep -Eq -- "$exit_line" || zt_fail "the EXIT line is not in the default colours"
  [ "$(zt_flag pane_title)" = "$ZT_SHELL_TITLE" ] ||
    zt_fail "the title is '$(zt_flag pane_title)' after the program, expected '$ZT_SHELL_TITLE'"
  cmp -s "$ZT_DIR/stty.before" "$ZT_DIR/stty.after" ||
    zt_fail "terminal modes differ: before $(cat "$ZT_DIR/stty.before"), after $(cat "$ZT_DIR/stty.after")"
}

# ---- Colours of cells ----
#
# zt_cells prints one line per cell of the pane that holds a character:
# "ROW COL STYLE CHAR", 1-based, where STYLE is FG:BG:ATTRS with FG and BG a
# colour number (0-255), #rrggbb, or d for the default, and ATTRS a
# selection of b (bold), u (underline), r (reverse) and a (line-drawing
# set). Cells after the last character of a row are left out. The capture
# is read by zavro_term_cells (term_cells.cpp), which ZAVRO_TERM_CELLS names.
zt_cells() {
  [ -x "${ZAVRO_TERM_CELLS:-}" ] || zt_fail "ZAVRO_TERM_CELLS does not name the cell reader"
  zt_styled | "$ZAVRO_TERM_CELLS"
}

# zt_style_of ROW COL: the STYLE of one cell (see zt_cells).
zt_style_of() { zt_cells | awk -v r="$1" -v c="$2" '$1 == r && $2 == c { print $3; exit }'; }

# zt_expect_style ROW COL COUNT STYLE [what]: COUNT cells from (ROW, COL)
# all have STYLE (an ERE matched against the whole style).
zt_expect_style() {
  local row=$1 col=$2 count=$3 style=$4 what=${5:-cells}
  local got
  got=$(zt_cells | awk -v r="$row" -v c="$col" -v n="$count" -v want="^($style)\$" '
    $1 == r && $2 >= c && $2 < c + n { seen++; if ($3 !~ want) { print "column " $2 " is " $3; exit } }
    END { if (seen < n) print "only " seen + 0 " of " n " cells drawn" }')
  [ -z "$got" ] || zt_fail "$what at row $row, column $col: $got (expected $style)"
}

zt_style_is() { [[ "$(zt_style_of "$1" "$2")" =~ ^($3)$ ]]; }
zt_wait_style() { zt_poll "${4:-row $1 column $2 in style $3}" zt_style_is "$1" "$2" "$3"; }
