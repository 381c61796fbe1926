#!/usr/bin/env bash
# End-to-end tests of zavro-othello under hostile conditions: close requests
# in every mode of the game, bursts of random keys, and resizes to any size
# while a game runs. Each case runs the real program on a private Xvfb
# server through the harness of tests/lib/x_harness.sh and reads the window back from
# screenshots.
#
#   hostile_e2e.sh CASE ZAVRO_OTHELLO EXPECT CHECK X_CLOSE PLAUSIBLE STUCK_WM
#
# PLAUSIBLE is zavro-screen-plausible: whether a screenshot shows a screen
# the game can show at some moment, whatever keys it has had. STUCK_WM is
# zavro-x-stuck-wm, a window manager that maps no window.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
plausible_tool=$6 stuck_wm=$7

case_name=$1 exe=$2 expect=$3 check=$4 xclose=$5
# shellcheck source=tests/lib/x_harness.sh
source "$here/../lib/x_harness.sh"

# An ASan build reports the leaks of the system's libraries at exit.
export LSAN_OPTIONS="suppressions=$here/lsan_system.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

now_ms() { echo $((${EPOCHREALTIME/./} / 1000)); }

# The program must still be running.
alive() {
  if ! kill -0 "$app_pid" 2>/dev/null; then
    local status=0
    wait "$app_pid" || status=$?
    app_pid=""
    fail "the program ended (status $status) $*"
  fi
}

# close: a close request as the window manager sends it, and its time.
close() {
  "$xclose" "$wid" || fail "cannot send the close request"
  close_sent=$(now_ms)
}

# exits_promptly: the program ends after the close request with status 0,
# its window gone, within the bound that a correct program meets on an
# overloaded machine. That a close request ends any wait of the game at
# once is proven where it can be without racing the clock: a wait of an
# hour ends on it in zavro_window_wait_tests, and every wait of the game
# on virtual time in the core's tests.
exits_promptly() {
  while kill -0 "$app_pid" 2>/dev/null; do
    [ $(($(now_ms) - close_sent)) -le $((bound * 1000)) ] ||
      fail "still running $bound s after the close request"
    sleep 0.02
  done
  exit_ms=$(($(now_ms) - close_sent))
  expect_exit 0
  echo "ended $exit_ms ms after the close request"
}

# close_in_a_computers_wait COMMAND...: a game between two computers, and
# right after a computer's move (the next computer's one-second wait has
# begun) COMMAND asks the program to close (setting close_sent); it ends.
close_in_a_computers_wait() {
  local first
  board_changed() { [ "$(seen board)" != "$first" ]; }
  start_app
  keys 1 2 Return
  wait_plausible "a game between two computers" both_computers
  first=$(seen board)
  wait_plausible "a computer's move" board_changed
  [[ "$(seen status1)" == '"Player '[12]' Turn "' ]] || fail "no computer's turn: $(seen status1)"
  "$@"
  exits_promptly
}

# send_signal SIG: a close request as a signal, and its time.
send_signal() {
  kill -s "$1" "$app_pid"
  close_sent=$(now_ms)
}

# start_wm NAME COMMAND...: a window manager for the rest of the case. It
# must create $work/wm.ready once it is in charge; on a loaded machine that
# can take a while.
start_wm() {
  local name=$1
  shift
  "$@" >"$work/wm.log" 2>&1 &
  wm_pid=$!
  trap '[ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null; cleanup' EXIT
  local deadline=$((SECONDS + bound))
  while [ $SECONDS -lt $deadline ]; do
    [ -e "$work/wm.ready" ] && return
    sleep 0.05
  done
  cat "$work/wm.log" >&2
  fail "$name did not start"
}

# end_server: the X server ends, as when the desktop session does.
end_server() { stop_xvfb; }

# ends_for_the_lost_display WHAT: the program ends soon after losing its
# display, with status 1 and its own words for it.
ends_for_the_lost_display() {
  local deadline=$((SECONDS + bound)) status=0
  while kill -0 "$app_pid" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "still running after $1"
    sleep 0.02
  done
  wait "$app_pid" || status=$?
  app_pid=""
  [ $status -eq 1 ] || fail "exit status $status after $1, expected 1"
  [ "$(cat "$work/stderr")" = "zavro-othello: the display closed" ] ||
    fail "after $1 the program said: $(cat "$work/stderr")"
}

# The start-up menu as the scripted front end draws it: the frame that
# every later screen keeps.
reference=""
make_reference() { reference=$(expected); }

# plausible_now: whether a screenshot shows a screen the game can show.
# Its reading is left in $work/plausible.out (see screen_plausible.cpp);
# seen NAME gives one line of it.
plausible_now() {
  if ! shot; then
    echo "no screenshot of the window: $(cat "$work/import.err" 2>/dev/null)" >"$work/plausible.err"
    return 1
  fi
  "$plausible_tool" "$reference" "$work/shot.ppm" >"$work/plausible.out" 2>"$work/plausible.err"
}
seen() { sed -n "s/^$1: //p" "$work/plausible.out"; }
# plausible WHEN: it must.
plausible() {
  plausible_now || fail "not a screen the game can show $*: $(cat "$work/plausible.err")"
}

# wait_plausible DESCRIPTION CONDITION: until a screenshot shows a screen
# the game can show and the shell function CONDITION holds.
wait_plausible() {
  local deadline=$((SECONDS + bound))
  while :; do
    if plausible_now; then
      "$2" && return
    fi
    [ $SECONDS -lt $deadline ] ||
      fail "the window never showed $1 (last: $(cat "$work/plausible.out" "$work/plausible.err" | tr '\n' ' '))"
    sleep 0.05
  done
}
# settled_and_consistent: waits until two screenshots a moment apart show
# the same screen (but for the cursor's blink), so that it is a whole frame
# and not one caught half way through being drawn, then checks that each
# player's disc count is the number of their discs on the board.
settled_and_consistent() {
  local deadline=$((SECONDS + bound)) first board i a b n1 n2 nc c1 c2
  while :; do
    plausible "while waiting for the screen to settle"
    first=$(cat "$work/plausible.out")
    sleep 0.15
    plausible "while waiting for the screen to settle"
    # The cursor's square counts as the same in either phase.
    a=$(sed -n 's/^board: //p' <<<"$first") b=$(seen board) board=""
    for ((i = 0; i < 64; i++)); do
      if [ "${a:i:1}" = "#" ] || [ "${b:i:1}" = "#" ]; then board+="#"; else board+="${b:i:1}"; fi
    done
    [ "$(grep -v '^board:' <<<"$first")" = "$(grep -v '^board:' "$work/plausible.out")" ] &&
      same_board "$a" "$b" && break
    [ $SECONDS -lt $deadline ] || fail "the screen never settled"
  done
  n1=$(tr -cd B <<<"$board" | wc -c) n2=$(tr -cd W <<<"$board" | wc -c) nc=$(tr -cd '#' <<<"$board" | wc -c)
  c1=$(seen player1) c2=$(seen player2)
  c1=${c1:4} c2=${c2:4}
  if [ "$c1" = "--" ] || [ "$c2" = "--" ]; then
    [ "$c1" = "$c2" ] && [ $((n1 + n2)) -eq 0 ] || fail "disc counts $c1 and $c2 on a board of $board"
  else
    [ "$n1" -le "$c1" ] && [ "$c1" -le $((n1 + nc)) ] && [ "$n2" -le "$c2" ] &&
      [ "$c2" -le $((n2 + nc)) ] && [ $((c1 + c2)) -le $((n1 + n2 + nc)) ] ||
      fail "disc counts $c1 and $c2 on a board of $board"
  fi
}
# same_board A B: the same squares but where either shows the cursor.
same_board() {
  local i
  for ((i = 0; i < 64; i++)); do
    [ "${1:i:1}" = "${2:i:1}" ] || [ "${1:i:1}" = "#" ] || [ "${2:i:1}" = "#" ] || return 1
  done
}
both_computers() { [[ "$(seen player1)" == CPU* && "$(seen player2)" == CPU* ]]; }

# Moves on the board: the arrow keys that take the one cursor of both human
# sides from where it is to each square, then z, into $moves_x (key names
# for xdotool and EXPECT alike).
cur_row=0 cur_col=0 moves_x=()
play() {
  local sq row col d i
  moves_x=()
  for sq in "$@"; do
    col=$(($(printf '%d' "'${sq:0:1}") - 65)) row=$((${sq:1} - 1))
    d=$(((col - cur_col + 8) % 8))
    if [ $d -le 4 ]; then
      for ((i = 0; i < d; i++)); do moves_x+=(Right); done
    else
      for ((i = d; i < 8; i++)); do moves_x+=(Left); done
    fi
    d=$(((row - cur_row + 8) % 8))
    if [ $d -le 4 ]; then
      for ((i = 0; i < d; i++)); do moves_x+=(Down); done
    else
      for ((i = d; i < 8; i++)); do moves_x+=(Up); done
    fi
    moves_x+=(z)
    cur_row=$row cur_col=$col
  done
}

# Two games between humans from the first position. After the first, black
# (a human) has no legal square while white has: a human side's pass. The
# second takes white's last disc with black's fifth move: game over.
PASS_GAME=(D3 C3 B3 B2 F5 A3 A1 C1)
WIPEOUT_GAME=(D3 C3 B3 D2 E1 D6 D7 E3 F4)

# Random keys for a burst, none of which ends the program or a game: no Esc,
# no Alt+F4, no Ctrl+Break. F4 and Pause are left out altogether: SDL takes
# a key's release for autorepeat, and drops it, when the same key is pressed
# again within 2 ms, as it is in a burst without delays; a modifier then
# counts as held for a few keys more, and F4 or Pause among them would be a
# close chord that was never typed. F11 is left out too: it is the window's
# own fullscreen key, which the game never sees, and has a test of its own.
BURST_KEYS=(
  {a..z} {0..9} F1 F2 F3 F5 F6 F7 F8 F9 F10 F12
  Up Down Left Right Up Down Left Right Up Down Left Right z z Z 1 2 1 2
  Return Return KP_Enter space Tab BackSpace Home End Prior Next Insert Delete
  KP_Up KP_Down KP_Left KP_Right KP_Home KP_End KP_Begin KP_Insert KP_Delete
  KP_1 KP_2 KP_Add KP_Multiply Shift_L Shift_R Control_L Control_R Alt_L Super_L
  Caps_Lock Num_Lock Scroll_Lock Menu Print
  shift+a shift+z shift+1 shift+Up ctrl+a ctrl+c ctrl+z ctrl+Left alt+x alt+F3 alt+Return
  ctrl+shift+z ctrl+alt+Right shift+F5 ctrl+F12 super+z
)
# burst COUNT [KEY...]: $chunk becomes COUNT keys drawn from BURST_KEYS and
# the extra keys. (No subshell, so that the seed gives the same keys.)
burst() {
  local n=$1 pool i
  shift
  pool=("${BURST_KEYS[@]}" "$@")
  chunk=()
  for ((i = 0; i < n; i++)); do chunk+=("${pool[RANDOM % ${#pool[@]}]}"); done
}
seed=${ZAVRO_BURST_SEED:-$((${EPOCHREALTIME/./} % 32768))}
RANDOM=$seed

# resize W H: the window becomes W x H; waits until a screenshot is of that
# size, with the program still running.
resize() {
  xdotool windowsize "$wid" "$1" "$2"
  local deadline=$((SECONDS + bound)) size=""
  while :; do
    alive "after a resize to $1x$2"
    if shot 2>/dev/null; then
      size=$(head -c 64 "$work/shot.ppm" | sed -n 2p | tr ' ' x)
      [ "$size" = "$1x$2" ] && return
    fi
    [ $SECONDS -lt $deadline ] || fail "the window did not become $1x$2 (it is ${size:-unknown})"
    sleep 0.05
  done
}

# The scale and place a picture must have in a window of W x H.
placement() {
  local s=$(($1 / 640 < $2 / 400 ? $1 / 640 : $2 / 400))
  [ $s -ge 1 ] || s=1
  echo "$s at $((($1 - 640 * s) / 2)),$((($2 - 400 * s) / 2))"
}

# shows_middle W H: the last screenshot is the middle W x H of whole.ppm.
# The left-over pixel of an odd difference may go to either side.
shows_middle() {
  local x y
  for x in $(((640 - $1) / 2)) $(((641 - $1) / 2)); do
    for y in $(((400 - $2) / 2)) $(((401 - $2) / 2)); do
      convert "$work/whole.ppm" -crop "$1x$2+$x+$y" +repage "ppm:$work/part.ppm"
      [ "$(compare -metric AE "$work/shot.ppm" "$work/part.ppm" null: 2>&1)" = 0 ] && return 0
    done
  done
  return 1
}

case "$case_name" in
  close_in_menu)
    start_x
    start_app
    wait_screen "$(expected)"
    close
    exits_promptly
    ;;

  close_in_human_turn)
    start_x
    start_app
    keys Return Right Down
    wait_screen "$(expected Return Right Down)"
    close
    exits_promptly
    ;;

  close_while_computer_waits | alt_f4_while_computer_waits)
    # Between two computers: the request ends the computer's one-second
    # wait, and the game sees it straight after that move. With Alt+F4 the
    # Alt press ends one wait by itself, so a program that let the close
    # wait out a wait would take a whole second after it.
    start_x
    make_reference
    if [ "$case_name" = alt_f4_while_computer_waits ]; then
      alt_f4() {
        close_sent=$(now_ms)
        xdotool key alt+F4
      }
      close_in_a_computers_wait alt_f4
    else
      close_in_a_computers_wait close
    fi
    ;;

  signals_in_a_computer_game)
    # SIGHUP, SIGQUIT, SIGINT and SIGTERM are close requests: status 0 at
    # once, in the middle of a computer's wait.
    start_x
    make_reference
    for sig in HUP QUIT INT TERM; do
      close_in_a_computers_wait send_signal "$sig"
      echo "SIG$sig: ended $exit_ms ms after it"
    done
    ;;

  display_closes)
    # The X connection lost, by the server killing the client and by the
    # server ending: status 1 at once, and the program says it in its words.
    start_x
    for how in windowkill server_ends; do
      start_app
      keys 1 2 Return
      if [ $how = windowkill ]; then
        xdotool windowkill "$wid"
      else
        end_server
      fi
      ends_for_the_lost_display "the display closed ($how)"
    done
    ;;

  fullscreen_and_f11)
    # Under a window manager, --fullscreen fills the screen with the picture
    # at a whole scale, centred, black around; F11 switches back and forth
    # at any time and never reaches the game: at "Press any key." it goes
    # on waiting.
    start_x 1920x1080
    # The window manager must have finished starting before the window
    # maps: one that has taken the requests to map windows but is still
    # starting loses them (see close_while_the_window_manager_holds_the_map).
    # Openbox runs its --startup command once it has. On a loaded machine it
    # can take a while.
    start_wm openbox env XDG_CONFIG_HOME="$work" openbox --sm-disable --startup "touch '$work/wm.ready'"
    window_size() { xwininfo -id "$wid" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
    # The window manager's own view of which window has the keyboard.
    active() { xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p'; }
    # wait_size SIZE WHEN: until the window is SIZE and the window manager
    # has given it the keyboard, which it may do after the resize: keys typed
    # before would go nowhere (seen on a heavily loaded machine).
    wait_size() {
      local deadline=$((SECONDS + bound)) a
      until [ "$(window_size)" = "$1" ]; do
        [ $SECONDS -lt $deadline ] || fail "the window is $(window_size), not $1 $2"
        sleep 0.05
      done
      until a=$(active) && [ -n "$a" ] && [ $((a)) -eq "$wid" ]; do
        [ $SECONDS -lt $deadline ] || fail "the window manager has not given the window the keyboard $2 (active: ${a:-none})"
        sleep 0.05
      done
    }
    start_app --fullscreen
    wait_size 1920x1080 "with --fullscreen"
    make_reference
    play "${PASS_GAME[@]}"
    keys Return "${moves_x[@]}"
    at_pass=$(expected Return "${moves_x[@]}")
    wait_screen "$at_pass"
    plausible "at the pass"
    [ "$(seen scale)" = "2 at 320,140" ] || fail "fullscreen shows the picture at $(seen scale)"
    [ "$(seen status2)" = '"Press any key."' ] || fail "no \"Press any key.\": $(seen status2)"
    keys F11
    wait_size 640x400 "after F11"
    wait_screen "$at_pass"
    keys F11
    wait_size 1920x1080 "after F11 again"
    wait_screen "$at_pass"
    sleep 0.3  # time for the game to have gone on, had it seen F11
    wait_screen "$at_pass"
    # Any other key goes on.
    keys space
    wait_screen "$(expected Return "${moves_x[@]}" space)"
    keys Escape Escape
    expect_exit 0
    ;;

  close_while_the_window_manager_holds_the_map)
    # A window manager that never maps the window (one still starting, or a
    # stuck one): SDL waits for the map, and every close signal must still
    # end the program at once with status 0; the display closing ends it
    # with status 1 and says so.
    start_x
    start_wm "the stuck window manager" "$stuck_wm" "$work/wm.ready"
    # held: starts the program and waits until its window exists, titled,
    # and is not mapped: it is showing the window and waits for the map.
    held() {
      launch_app
      wid=$(find_window) ||
        fail "the program made no window titled \"ZAVRO Othello\""
      sleep 0.3
      alive "while its window waits for the map"
      xwininfo -id "$wid" | grep -q 'Map State: IsUnMapped' || fail "a window manager that maps nothing mapped the window"
    }
    for sig in INT TERM HUP QUIT; do
      held
      send_signal "$sig"
      exits_promptly
      echo "SIG$sig: ended $exit_ms ms after it"
    done
    held
    end_server
    ends_for_the_lost_display "the display closed"
    ;;

  close_in_suspension)
    start_x
    start_app
    keys Return Down Escape
    wait_screen "$(expected Return Down Escape)"
    close
    exits_promptly
    ;;

  close_at_press_any_key)
    # A close request ends the wait for a key; the game sees it at the top
    # of its next turn.
    start_x
    start_app
    make_reference
    play "${PASS_GAME[@]}"
    keys Return "${moves_x[@]}"
    wait_screen "$(expected Return "${moves_x[@]}")"
    plausible "after the moves to the pass"
    [ "$(seen status1)" = '"Player 1  PASS"' ] && [ "$(seen status2)" = '"Press any key."' ] ||
      fail "no pass with \"Press any key.\": $(tr '\n' ' ' <"$work/plausible.out")"
    close
    exits_promptly
    ;;

  close_in_game_over_pause)
    # A close request straight after the last move, in the pause between
    # "  GAME  OVER  " and the result or (on a slow machine) after it,
    # ends the program. That it cuts the pause short is the core's to
    # prove, on virtual time.
    start_x
    start_app
    make_reference
    play "${WIPEOUT_GAME[@]}"
    last=$((${#moves_x[@]} - 1))
    keys Return "${moves_x[@]:0:last}"
    wait_screen "$(expected Return "${moves_x[@]:0:last}")"
    xdotool key z
    over_or_result() {
      [ "$(seen status1)" = '"  GAME  OVER  "' ] || [ "$(seen status2)" != '"              "' ]
    }
    wait_plausible "\"  GAME  OVER  \"" over_or_result
    close
    exits_promptly
    ;;

  key_burst)
    # Keys of every kind in quick bursts, screenshots while they arrive: the
    # program keeps going and every screen is one the game can show.
    echo "seed $seed"
    start_x
    start_app
    make_reference
    wait_screen "$reference"
    shots=0
    for round in 1 2 3 4 5 6; do
      burst 300
      xdotool key --delay 0 "${chunk[@]}" &
      sender=$!
      while kill -0 $sender 2>/dev/null; do
        alive "during the burst"
        plausible "during burst $round"
        shots=$((shots + 1))
      done
      wait $sender || fail "xdotool failed"
    done
    # The keys are all sent; the program works through them.
    for _ in $(seq 10); do
      alive "after the burst"
      plausible "after the burst"
      shots=$((shots + 1))
      sleep 0.1
    done
    settled_and_consistent
    echo "1800 keys, $shots screenshots; last: $(tr '\n' ' ' <"$work/plausible.out")"
    close
    exits_promptly
    ;;

  key_burst_with_exits)
    # The same with Esc among the keys, which suspends a human's turn and
    # ends the program in the menu or a suspended game: it ends with status
    # 0 there or goes on. If it goes on, Alt+F4 or Ctrl+Break somewhere in
    # a last burst ends it.
    echo "seed $seed"
    start_x
    start_app
    make_reference
    wait_screen "$reference"
    # Keys still queued may end it at any moment.
    plausible_or_ended() {
      plausible_now && return 0
      local deadline=$(($(now_ms) + bound * 1000))
      while kill -0 "$app_pid" 2>/dev/null; do
        [ "$(now_ms)" -lt $deadline ] ||
          fail "not a screen the game can show after burst $round: $(cat "$work/plausible.err")"
        sleep 0.02
      done
      return 1
    }
    for round in 1 2 3 4 5; do
      burst 300 Escape
      xdotool key --delay 0 "${chunk[@]}"
      plausible_or_ended || break
    done
    if kill -0 "$app_pid" 2>/dev/null; then
      burst 300
      chords=(alt+F4 ctrl+Pause)
      chord=${chords[RANDOM % 2]}
      chunk[RANDOM % 300]=$chord
      xdotool key --delay 0 "${chunk[@]}"
      close_sent=$(now_ms)
      echo "still running after $round bursts; one more with $chord"
      exits_promptly
    else
      echo "ended during burst $round"
      expect_exit 0
    fi
    ;;

  close_behind_a_key_burst)
    # A close request behind thousands of keys not yet read: the program
    # ends without working through them first.
    echo "seed $seed"
    start_x
    start_app
    keys Return
    wait_screen "$(expected Return)"
    burst 2000
    xdotool key --delay 0 "${chunk[@]}"
    close
    exits_promptly
    ;;

  resize_during_computer_game | resize_during_computer_game_at_depth_30)
    # Sizes of every kind while two computers play, some smaller than the
    # picture (shown at scale 1, clipped), some back to back, then hidden
    # and shown; after each size the picture can hold, it is at its scale
    # and place and plausible, and the game goes on.
    # At depth 30 the program draws in a buffer of its own, made anew for
    # each size.
    echo "seed $seed"
    depth=24
    [[ $case_name == *_at_depth_30 ]] && depth=30
    start_x 2000x1300 $depth
    start_app
    make_reference
    xdotool windowmove "$wid" 0 0
    keys 1 2 Return
    wait_plausible "a game between two computers" both_computers
    for size in 320x200 1x1 1300x820 100x700 2000x40 639x399 640x400 641x401 1920x1200 \
      1279x799 1280x800 2x1300 1999x1299 700x1250 1500x500 5x5 1000x1000; do
      w=${size%x*} h=${size#*x}
      resize "$w" "$h"
      if [ "$w" -ge 640 ] && [ "$h" -ge 400 ]; then
        # Drawn again for the new size soon after.
        placed() { [ "$(seen scale)" = "$(placement "$w" "$h")" ]; }
        wait_plausible "the picture at scale $(placement "$w" "$h") in $size" placed
      fi
    done
    # Back to back, without waiting for any of them.
    for _ in $(seq 30); do
      xdotool windowsize "$wid" $((1 + RANDOM % 1999)) $((1 + RANDOM % 1299))
    done
    resize 1300 820
    # Hidden and shown again, as when minimised: drawn again in full.
    for _ in 1 2; do
      xdotool windowunmap --sync "$wid"
      alive "while the window was hidden"
      xdotool windowmap --sync "$wid"
    done
    at_scale_2() { [ "$(seen scale)" = "2 at 10,10" ]; }
    wait_plausible "the picture at scale 2 after the resizes" at_scale_2
    # The game goes on: the board changes, or the game has come to its end.
    before=$(seen board)
    going_on() {
      [ "$(seen board)" != "$before" ] || [[ "$(seen status2)" == *Win!* || "$(seen status2)" == *Draw* ]]
    }
    wait_plausible "the game going on" going_on
    # Two computers change the board faster than two screenshots come on a
    # busy machine; at the game's end it stands still and is checked whole.
    # Each computer waits a second before its move, or until a key comes:
    # a key the game ignores everywhere (x), typed every 50 ms from here on,
    # plays the rest of the game in seconds instead of a minute.
    timeout "$bound" xdotool windowfocus --sync "$wid" || fail "the window did not take the focus back"
    (while :; do xdotool key x; sleep 0.05; done) &
    hurry_pid=$!
    kill_at_exit "$hurry_pid"
    game_over() { [[ "$(seen status2)" == *Win!* || "$(seen status2)" == *Draw* ]]; }
    wait_plausible "the game's end" game_over
    kill "$hurry_pid" && wait "$hurry_pid" 2>/dev/null || true
    settled_and_consistent
    echo "after the resizes: $(tr '\n' ' ' <"$work/plausible.out")"
    close
    exits_promptly
    ;;

  small_window_shows_the_centre)
    # A window smaller than the picture shows its middle at scale 1. The
    # suspended game does not change, so each view is a part of one shot.
    start_x 1920x1080  # room for scale 2
    start_app
    keys Return Right Right Right Down Down z Escape
    suspended=$(expected Return Right Right Right Down Down z Escape)
    wait_screen "$suspended"
    cp "$work/shot.ppm" "$work/whole.ppm"
    for size in 639x399 600x300 501x333 320x200 100x50 1x1 640x200 200x400 639x400; do
      w=${size%x*} h=${size#*x}
      resize "$w" "$h"
      deadline=$((SECONDS + bound))
      until shows_middle "$w" "$h"; do
        [ $SECONDS -lt $deadline ] || fail "at $size the window does not show the middle of the picture"
        sleep 0.05
        shot || fail "no screenshot at $size"
      done
    done
    # Back to sizes that hold it: whole again, at scale 1 and 2.
    resize 640 400
    wait_screen "$suspended"
    xdotool windowmove "$wid" 0 0
    resize 1300 820
    wait_screen "$suspended"
    # The game resumes and takes keys.
    keys Return
    wait_screen "$(expected Return Right Right Right Down Down z Escape Return)"
    keys Escape Escape
    expect_exit 0
    ;;

  *)
    fail "no such case"
    ;;
esac
echo "ok: $case_name"
