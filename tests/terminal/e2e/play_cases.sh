# shellcheck shell=bash
# End-to-end cases of zavro-othello-term that play: whole games, the
# suspension menu, signals in every mode, pasted floods and resizes in the
# middle of a game. Each function case_NAME is the CTest test
# terminal_e2e.NAME (../CMakeLists.txt finds them here). Sourced by run.sh after lib.sh and
# cases.sh (zt_wait_menu and zt_message_is_shown come from there).
#
# A human-against-human game is deterministic: zavro-game-script
# (tests/oracle/game_script.cpp, by the tests' reference Othello), named by
# ZAVRO_TERM_GAME_SCRIPT, gives its keys. The screen oracle
# zavro_term_check (ZAVRO_TERM_CHECK) checks the pane against the screen
# that the game draws for the same keys on the scripted front end
# (zavro-screen-expect, ZAVRO_TERM_EXPECT).

# ---- The game script and the screen oracle ----

ZP_KEYS=() ZP_WAITS=()

# zp_load_script STRATEGY1 STRATEGY2: the steps of that game: ZP_KEYS[N]
# the tmux keys of step N (step 0 is Enter in the menu), ZP_WAITS[N] what
# the game waits at after them (turn, press or over).
zp_load_script() {
  local script=${ZAVRO_TERM_GAME_SCRIPT:-} keys wait
  [ -n "$script" ] && [ -x "$script" ] || zt_fail "ZAVRO_TERM_GAME_SCRIPT does not name the game script program"
  ZP_KEYS=() ZP_WAITS=()
  while IFS=$'\t' read -r keys wait; do
    ZP_KEYS+=("$keys") ZP_WAITS+=("$wait")
  done < <("$script" "$@")
  [ "${#ZP_KEYS[@]}" -gt 1 ] || zt_fail "no game from $script $*"
}

# zp_expect NAME KEY...: the screen the game draws after these keys, in the
# file $ZT_DIR/NAME.screen.
zp_expect() {
  local file=$ZT_DIR/$1.screen
  shift
  [ -x "${ZAVRO_TERM_EXPECT:-}" ] || zt_fail "ZAVRO_TERM_EXPECT does not name zavro-screen-expect"
  "$ZAVRO_TERM_EXPECT" "$@" >"$file" || zt_fail "no expected screen for the keys: $*"
}

# zp_shows NAME [--board]: whether the pane shows the screen NAME (only its
# squares, with --board); the oracle's word on the difference is left in
# $ZT_DIR/check.out, which a failure shows.
zp_shows() {
  zt_styled | "$ZAVRO_TERM_CHECK" "$ZT_DIR/$1.screen" "$(zt_flag cursor_x)" "$(zt_flag cursor_y)" \
    ${2:+"$2"} >"$ZT_DIR/check.out"
}

# zp_step_screen N: the screen of step N, after the keys of steps 0 to N,
# as the screen step.N.
zp_step_screen() {
  local n
  local -a keys=()
  # shellcheck disable=SC2206 # the keys are words
  for ((n = 0; n <= $1; n++)); do keys+=(${ZP_KEYS[n]}); done
  zp_expect "step.$1" "${keys[@]}"
}

# zp_wait_step N: until the pane shows step N's screen: every cell, and
# the terminal's cursor parked on the game's block cursor.
zp_wait_step() {
  zp_step_screen "$1"
  zt_poll "the screen of step $1 (keys ${ZP_KEYS[$1]})" zp_shows "step.$1"
}

# zp_play FIRST LAST: sends the keys of steps FIRST to LAST, each once the
# previous step shows, and waits for each step's screen.
zp_play() {
  local n
  for ((n = $1; n <= $2; n++)); do
    # shellcheck disable=SC2086 # the keys are words
    zt_keys ${ZP_KEYS[n]}
    zp_wait_step "$n"
  done
}

# The first step that waits at "Press any key.".
zp_first_pass_step() {
  local n
  for ((n = 0; n < ${#ZP_KEYS[@]}; n++)); do
    [ "${ZP_WAITS[n]}" = press ] && echo "$n" && return 0
  done
  return 1
}

# ---- The screen ----

# zp_panel_is MODE: rows 17-21, columns 53-70, hold MODE's key help exactly
# (idle, suspended or playing).
zp_panel_is() {
  local -a rows want
  case $1 in
    idle) want=("1 ...... 1P Toggle" "2 ...... 2P Toggle" "Enter ...... Start" "" "ESC ......... Quit") ;;
    suspended) want=("1 ...... 1P Toggle" "2 ...... 2P Toggle" "Enter ... Continue" "R ..... Game Reset"
      "ESC ......... Quit") ;;
    playing) want=("Arrow ..... Cursor" "Z ...... Set Piece" "" "" "ESC ... Suspension") ;;
  esac
  mapfile -t rows < <(zt_text)
  local i got
  for i in 0 1 2 3 4; do
    got=${rows[16 + i]:52:18}
    got=${got%"${got##*[! ]}"}  # the pane leaves out trailing blanks
    [ "$got" = "${want[i]}" ] || return 1
  done
}

zp_wait_panel() { zt_poll "the $1 key help" zp_panel_is "$1"; }

# zp_labels_are KIND1 KIND2: the MAN/CPU labels of both players.
zp_labels_are() {
  zt_match_row 7 "^.{54}$1   Score" && zt_match_row 10 "^.{54}$2   Score"
}

# The pane's 25 x 80 text with every cell that the game changes after its
# frame masked: square centres, labels, counts, status lines and key help.
zp_static_view() {
  local line r=0 c
  while IFS= read -r line || [ -n "$line" ]; do
    r=$((r + 1))
    [ $r -le 25 ] || break
    while [ ${#line} -lt 80 ]; do line+=' '; done
    if [ $((r % 2)) = 0 ] && [ $r -ge 6 ] && [ $r -le 20 ]; then
      for c in 15 19 23 27 31 35 39 43; do line=${line:0:c-1}#${line:c}; done
    fi
    case $r in
      7 | 10) line=${line:0:54}'###'${line:57:9}'##'${line:68} ;;
      12 | 13) line=${line:0:54}'##############'${line:68} ;;
      17 | 18 | 19 | 20 | 21) line=${line:0:52}'##################'${line:70} ;;
    esac
    printf '%s\n' "${line:0:80}"
  done < <(zt_text)
}

# Takes the frame of a freshly started program as the reference for
# zp_expect_frame.
zp_take_frame() {
  zt_wait_menu
  zt_wait_row 24 'Created by ZAVRO'
  zp_frame=$(zp_static_view)
}

zp_frame_is_intact() { [ "$(zp_static_view)" = "$zp_frame" ]; }

# The title, grid, side panel, credit line and the blank rest of the screen
# are as they were at start-up.
zp_expect_frame() {
  local deadline=$(($(zt_now_ms) + ZT_TIMEOUT * 1000))
  until zp_frame_is_intact; do
    [ "$(zt_now_ms)" -lt "$deadline" ] ||
      zt_fail "${1:-the screen frame} differs from start-up (< start-up, > now, # the game's cells):
$(diff <(echo "$zp_frame") <(zp_static_view))"
    sleep 0.05
  done
}

# Nothing below row 25 or right of column 80.
zp_outside_blank() {
  local line r=0
  while IFS= read -r line; do
    r=$((r + 1))
    if [ $r -gt 25 ]; then
      [ -z "${line// /}" ] || return 1
    else
      local rest=${line:80}
      [ -z "${rest// /}" ] || return 1
    fi
  done < <(zt_text)
}

# Squares of step N's grid, whatever the status lines and the cursor show.
zp_grid_shown() {
  zp_step_screen "$1"
  zp_shows "step.$1" --board
}

# The discs shown on the board against the counts shown beside it: prints
# "COUNT1 COUNT2 BLACKS WHITES DOTS" from one capture.
zp_board_tally() {
  local -a rows
  mapfile -t rows < <(zt_text)
  local r grid black white dots
  black=0 white=0 dots=0
  for r in 0 1 2 3 4 5 6 7; do
    grid=${rows[5 + 2 * r]:12:33}
    local x=${grid//[!☺]/} y=${grid//[!☻]/} z=${grid//[!∙]/}
    black=$((black + ${#x})) white=$((white + ${#y})) dots=$((dots + ${#z}))
  done
  local c1=${rows[6]:66:2} c2=${rows[9]:66:2}
  echo "$((10#${c1// /0})) $((10#${c2// /0})) $black $white $dots"
}

# The counts beside the board are those of the discs on it.
zp_counts_match_board() {
  local c1 c2 black white dots
  read -r c1 c2 black white dots <<<"$(zp_board_tally)"
  [ "$c1" = "$black" ] && [ "$c2" = "$white" ]
}

# No cell shows the block cursor for a while (longer than its blink).
zp_expect_no_block() {
  local deadline=$(($(zt_now_ms) + 700))
  while [ "$(zt_now_ms)" -lt "$deadline" ]; do
    if zt_cells | awk '$3 ~ /r/ { found = 1 } END { exit !found }'; then
      zt_fail "a block cursor is shown $1"
    fi
  done
}

# ---- 1. A whole game, human against human ----

# Whether row 12 shows "  GAME  OVER  ".
zp_game_over_shown() { grep -q '║   GAME  OVER   ║$' <<<"$(zt_row 12)"; }

# Both players take the first legal square in row-major order: 60 moves, four
# passes of player 1 with "Press any key.", and a full board that player 2
# wins 45 to 19. Every screen on the way is checked.
case_full_game() {
  zp_load_script first first
  zt_start
  zt_wait_menu
  local last=$((${#ZP_KEYS[@]} - 1))
  zp_play 0 $((last - 1))
  [ "${ZP_WAITS[last]}" = over ] || zt_fail "the script does not end the game"
  # GAME OVER shows for a second before the result does. A capture shows
  # the screen as it was at some moment while it ran, so GAME OVER came
  # after the start of the last capture without it, and the result before
  # the end of the first with it: the pause was at most the time between
  # those two, however slow the captures are on a loaded machine.
  zt_missed_at=$(zt_now_ms)
  # shellcheck disable=SC2086
  zt_keys ${ZP_KEYS[last]}
  zt_poll "GAME OVER" zp_game_over_shown
  local no_game_over_at=$zt_missed_at
  zp_wait_step "$last"
  local at_most=$(($(zt_now_ms) - no_game_over_at))
  [ "$at_most" -ge 900 ] || zt_fail "the result came at most $at_most ms after GAME OVER, not a second"
  zt_expect_style 12 55 14 '2:0:' "GAME OVER"
  zt_expect_style 13 55 14 '10:0:' "the result"
  zp_wait_panel idle
  zp_expect_no_block "after the game"
  zt_keys Escape
  zt_expect_status 0
  zt_expect_restored
}

# ---- 2. A whole game, computer against computer ----

# zp_hurry COMMAND...: COMMAND holds, or a key is pressed (x: nothing in a
# computer's turn) to cut the computer's one-second wait short. For zt_poll.
zp_hurry() { "$@" || { zt_keys x && false; }; }

zp_result_shown() { zt_match_row 13 '║ (Player [12]  Win!|  Draw  Game  ) ║$'; }

case_cpu_game() {
  zt_start
  zt_wait_menu
  zt_keys 1 2
  zt_wait_row 7 '║ CPU   Score    ║$'
  zt_wait_row 10 '║ CPU   Score    ║$'
  zt_keys Enter
  zt_wait_row 12 '║ Player [12] Turn  ║$' "the first turn"
  local start
  start=$(zt_now_ms)
  # A computer waits a second before each move unless a key is pressed; the
  # keys pressed here mean nothing in a computer's turn and are cleared at
  # the end of the game.
  ZT_TIMEOUT=60 zt_poll "the result" zp_hurry zp_result_shown
  zt_wait_row 12 '║   GAME  OVER   ║$'
  local c1 c2 black white dots result
  read -r c1 c2 black white dots <<<"$(zp_board_tally)"
  [ "$c1" = "$black" ] && [ "$c2" = "$white" ] ||
    zt_fail "counts $c1 and $c2, but $black ☺ and $white ☻ on the board"
  [ "$dots" = 0 ] || zt_fail "$dots hint dots left after the game"
  [ $((c1 + c2)) -le 64 ] && [ $((c1 + c2)) -gt 4 ] || zt_fail "counts $c1 and $c2"
  if [ "$c1" -gt "$c2" ]; then
    result="Player 1  Win!"
  elif [ "$c1" -lt "$c2" ]; then
    result="Player 2  Win!"
  else
    result="  Draw  Game  "
  fi
  zt_match_row 13 "║ $result ║\$" || zt_fail "the result for $c1 to $c2 should be \"$result\""
  zp_wait_panel idle
  zp_labels_are CPU CPU || zt_fail "the labels changed"
  zp_expect_no_block "after the game"
  zt_log "computer game: $c1 to $c2 in $(($(zt_now_ms) - start)) ms"
  zt_keys Escape
  zt_expect_status 0
  zt_expect_restored
}

# ---- 3. Suspend, resume, switch and abort ----

case_suspend_resume_abort() {
  zp_load_script first first
  zt_start
  zt_wait_menu
  zp_play 0 1  # player 1 plays D3; player 2's turn, the cursor on D3
  zt_keys Escape
  zt_wait_row 12 '║ Game Suspended ║$'
  zp_wait_panel suspended
  zt_expect_style 12 55 14 '2:0:' "Game Suspended"
  zp_expect_no_block "while suspended"
  zt_poll "the board while suspended" zp_grid_shown 1
  # Arrows and Z do nothing here.
  zt_keys Left Up z Z x
  zt_keys Enter
  zt_wait_row 12 '║ Player 2 Turn  ║$' "the turn again"
  zp_wait_panel playing
  zp_wait_step 1  # the same screen, the cursor back on D3
  zt_wait_style 10 27 '[0-9]+:0:r' "the block cursor on D3"

  zt_keys Escape
  zt_wait_row 12 '║ Game Suspended ║$'
  zt_keys 1
  zt_wait_row 7 '║ CPU   Score  4 ║$' "player 1 switched to CPU"
  zt_expect_style 7 55 3 '3:0:' "player 1's CPU"
  zt_keys R
  zt_wait_row 12 '║  Game Aborted. ║$'
  zp_wait_panel idle
  # In the colour of the label printed last (brown CPU).
  zt_expect_style 12 55 14 '3:0:' "Game Aborted."
  # The board of the interrupted turn stays, hint dots included.
  zt_poll "the board of the aborted game" zp_grid_shown 1
  zp_labels_are CPU MAN || zt_fail "labels after the abort"
  zp_expect_no_block "after the abort"
  zt_keys Escape
  zt_expect_status 0
  zt_expect_restored
}

# ---- 4. Ctrl+C and signals in every mode ----

case_ctrl_c_in_game() {
  zt_start
  zt_wait_menu
  zt_keys Enter
  zt_wait_row 12 '║ Player 1 Turn  ║$'
  zt_keys C-c
  zt_expect_status 0
  zt_expect_restored
}

# zp_reach MODE: brings a fresh program to MODE: menu, human (player 1's
# first turn), suspended, cpu_game (two computers playing), press_any_key (a
# human's pass) or too_small (the size message at start-up).
zp_reach() {
  if [ "$1" = too_small ]; then
    zt_start --size 70x20
    zt_poll "the size message" zt_message_is_shown "this one is 70 x 20."
    return
  fi
  zt_start
  zt_wait_menu
  case $1 in
    menu) ;;
    human)
      zt_keys Enter
      zt_wait_row 12 '║ Player 1 Turn  ║$'
      ;;
    suspended)
      zt_keys Enter
      zt_wait_row 12 '║ Player 1 Turn  ║$'
      zt_keys Escape
      zt_wait_row 12 '║ Game Suspended ║$'
      ;;
    cpu_game)
      zt_keys 1 2
      zt_wait_row 10 '║ CPU'
      zt_keys Enter
      zt_wait_row 12 '║ Player [12] Turn  ║$'
      zt_poll "the first computer move" zp_hurry zt_match_row 7 'Score  [3-9] ║$'
      ;;
    press_any_key)
      zp_load_script first first
      local pass
      pass=$(zp_first_pass_step) || zt_fail "the game has no pass"
      zp_play 0 "$pass"
      ;;
  esac
}

# zp_signal_case SIGNAL MODE: the program ends at once with status 0 and
# gives the terminal back.
zp_signal_case() {
  zp_reach "$2"
  kill "-$1" "$(zt_wait_pid)"
  zt_expect_status 0
  zt_expect_restored
}

# The menu has its own cases (sigterm, sighup).
case_sigterm_human() { zp_signal_case TERM human; }
case_sigterm_suspended() { zp_signal_case TERM suspended; }
case_sigterm_cpu_game() { zp_signal_case TERM cpu_game; }
case_sigterm_press_any_key() { zp_signal_case TERM press_any_key; }
case_sighup_human() { zp_signal_case HUP human; }
case_sighup_suspended() { zp_signal_case HUP suspended; }
case_sighup_cpu_game() { zp_signal_case HUP cpu_game; }
case_sighup_press_any_key() { zp_signal_case HUP press_any_key; }

# Ctrl+Backslash (SIGQUIT) is a close request like Ctrl+C: status 0, no core
# dump, the terminal given back.
zp_ctrl_backslash_case() {
  zp_reach "$1"
  zt_keys 'C-\'
  zt_expect_status 0
  zt_expect_restored
}
case_ctrl_backslash_menu() { zp_ctrl_backslash_case menu; }
case_ctrl_backslash_human() { zp_ctrl_backslash_case human; }
case_ctrl_backslash_suspended() { zp_ctrl_backslash_case suspended; }
case_ctrl_backslash_cpu_game() { zp_ctrl_backslash_case cpu_game; }
case_ctrl_backslash_press_any_key() { zp_ctrl_backslash_case press_any_key; }

# A close request in the middle of a computer game, right after a
# computer's move (when the next computer's wait has begun), ends the
# program with status 0 and gives the terminal back. That it ends the wait
# at once is the front end's and the core's to prove (a wait of an hour
# ends on it in zavro_terminal_wait_tests; every wait of the game on
# virtual time in the core's tests).
zp_scores() { zt_row 7; zt_row 10; }
zp_scores_differ() { [ "$(zp_scores)" != "$1" ]; }
case_close_at_once_cpu_game() {
  local signal before
  for signal in TERM INT HUP QUIT; do
    zp_reach cpu_game
    before=$(zp_scores)
    zt_poll "a computer's move" zp_scores_differ "$before"
    kill "-$signal" "$(zt_wait_pid)"
    zt_expect_status 0
    zt_expect_restored
  done
}

# Every other signal that ends a program: the terminal is given back, then
# the signal takes its course (status 128 + its number). Each mode gets a
# share of the signals; case_fatal_signals_menu, ...
declare -A zp_fatal_signals=(
  [menu]="USR1 PIPE STKFLT RTMIN"
  [human]="SEGV USR2 XCPU RTMAX"
  [suspended]="ALRM XFSZ ABRT PWR"
  [cpu_game]="VTALRM PROF IO BUS"
  [press_any_key]="FPE ILL RTMIN+1"
  [too_small]="TRAP SYS RTMIN+5"
)

zp_fatal_case() {
  local mode=$1 signal number
  for signal in ${zp_fatal_signals[$mode]}; do
    number=$(kill -l "$signal") || zt_fail "no signal $signal"
    zp_reach "$mode"
    kill "-$signal" "$(zt_wait_pid)"
    local status
    status=$(zt_wait_exit)
    [ "$status" = $((128 + number)) ] ||
      zt_fail "SIG$signal in mode $mode: exit status $status, expected $((128 + number))"
    zt_expect_restored
  done
}

case_fatal_signals_menu() { zp_fatal_case menu; }
case_fatal_signals_human() { zp_fatal_case human; }
case_fatal_signals_suspended() { zp_fatal_case suspended; }
case_fatal_signals_cpu_game() { zp_fatal_case cpu_game; }
case_fatal_signals_press_any_key() { zp_fatal_case press_any_key; }
case_fatal_signals_too_small() { zp_fatal_case too_small; }

# ---- 5. Pasted floods ----

# zp_paste FILE: pastes the file's bytes into the pane at once, as they are.
zp_paste() {
  zt_tmux load-buffer -b zp "$1" || zt_fail "cannot load $1 into tmux"
  zt_tmux paste-buffer -b zp -d -r -t "$ZT_TARGET"
}

# zp_printable_flood FILE N SEED: N random printable characters, with plenty
# of 1, 2, z, Z, r and R among them; prints how many 1s and 2s it holds.
zp_printable_flood() {
  local file=$1 n=$2 i text=
  local chars='12zZrR1234567890abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ !"#$%&()*+,-./:;<=>?@[\]^_`{|}~'"'"
  RANDOM=$3
  for ((i = 0; i < n; i++)); do text+=${chars:RANDOM % ${#chars}:1}; done
  printf '%s' "$text" >"$file"
  local ones=${text//[!1]/} twos=${text//[!2]/}
  echo "${#ones} ${#twos}"
}

# In the menu: every 1 and 2 of a 3000-character paste switches its player,
# everything else does nothing; the key typed after it is acted on at once.
case_paste_flood_menu() {
  zt_start
  zp_take_frame
  local file=$ZT_DIR/flood ones twos seed=7
  # A flood with an odd number of 1s and an even number of 2s, so that the
  # labels show whether every key was seen.
  while :; do
    read -r ones twos <<<"$(zp_printable_flood "$file" 3000 $seed)"
    [ $((ones % 2)) = 1 ] && [ $((twos % 2)) = 0 ] && break
    seed=$((seed + 1))
  done
  local start
  start=$(zt_now_ms)
  zp_paste "$file"
  zt_keys Enter  # after every key of the flood
  zt_wait_row 12 '║ Player 1 Turn  ║$' "the game started after the flood"
  zt_log "3000 pasted characters and Enter handled in $(($(zt_now_ms) - start)) ms"
  zp_labels_are CPU MAN || zt_fail "labels after $ones 1s and $twos 2s (expected CPU, MAN)"
  zp_expect_frame
  # Player 1 (the computer) moves; player 2 is a human.
  zt_wait_row 12 '║ Player 2 Turn  ║$' "the computer's move"
  zt_keys Escape
  zt_wait_row 12 '║ Game Suspended ║$'
  zt_keys Escape
  zt_expect_status 0
  zt_expect_restored
}

# In a human turn with the cursor on D3: the first z of the flood plays it
# and nothing else does (no arrows in it, and 1, 2 and R mean nothing in a
# turn); Esc after the flood suspends at once.
case_paste_flood_game() {
  zp_load_script first first
  zt_start
  zp_take_frame
  zp_play 0 0
  zt_keys Right Right Right Down Down
  zt_wait_style 10 27 '10:0:r' "the cursor on D3"
  zp_printable_flood "$ZT_DIR/flood" 3000 11 >/dev/null
  zp_paste "$ZT_DIR/flood"
  zp_wait_step 1
  zt_keys Escape
  zt_wait_row 12 '║ Game Suspended ║$' "Esc after the flood"
  zp_expect_frame
  zt_poll "the board of one move" zp_grid_shown 1
  zt_match_row 7 'Score  4 ║$' && zt_match_row 10 'Score  1 ║$' || zt_fail "the counts of one move"
  zt_keys Escape
  zt_expect_status 0
  zt_expect_restored
}

# zp_bracketed_paste: pastes a text into the pane as a terminal does once
# the program has asked for its markers (tmux adds them only then): lines
# of prose with every key of the game in them, Enter (tmux makes each new
# line one), arrows and a lone Esc.
zp_bracketed_paste() {
  local file=$ZT_DIR/prose
  if [ ! -f "$file" ]; then
    {
      printf 'ZAVRO Othello, version 1.2: see the error log.\n'
      printf 'Press 1 or 2, then Enter; r R z Z move on.\n'
      printf '\e[A\e[B\e\e[1;3C\eOD \e\n'
      local i
      for ((i = 0; i < 40; i++)); do printf 'line %d: 1 2 z Z r R\n' "$i"; done
    } >"$file"
  fi
  zt_tmux load-buffer -b zb "$file" || zt_fail "cannot load $file into tmux"
  zt_tmux paste-buffer -b zb -p -t "$ZT_TARGET"
}

# A paste changes nothing in the menu, a turn or the suspension menu: the
# key typed after it is acted on at once and is the only change. After the
# program the terminal adds no markers to a paste any more.
case_paste_bracketed() {
  zp_load_script first first
  zt_start
  zp_take_frame
  zp_bracketed_paste
  zt_keys 1
  zt_wait_row 7 '║ CPU   Score    ║$' "a toggle after the paste in the menu"
  zp_labels_are CPU MAN || zt_fail "the paste in the menu toggled player 2"
  zp_panel_is idle || zt_fail "the paste in the menu started a game"
  zt_keys 1
  zt_wait_row 7 '║ MAN   Score    ║$'
  zp_play 0 0
  zp_bracketed_paste
  # shellcheck disable=SC2086 # the keys are words
  zt_keys ${ZP_KEYS[1]}
  zp_wait_step 1  # only the move after the paste: no cursor moved, nothing set
  zt_keys Escape
  zt_wait_row 12 '║ Game Suspended ║$'
  zp_bracketed_paste
  zt_keys 2
  zt_wait_row 10 '║ CPU   Score  1 ║$' "a toggle after the paste in the suspension menu"
  zt_match_row 12 '║ Game Suspended ║$' || zt_fail "the paste left the suspension menu"
  zp_labels_are MAN CPU || zt_fail "the paste in the suspension menu toggled player 1"
  zp_expect_frame
  zt_keys Escape
  zt_expect_status 0
  zt_expect_restored
  printf 'after' >"$ZT_DIR/after"
  zt_tmux load-buffer -b za "$ZT_DIR/after"
  zt_tmux paste-buffer -b za -p -t "$ZT_TARGET"
  zt_wait_text '^after' "the paste after the program"
  zt_match_text '200~' && zt_fail "the terminal still marks pastes after the program"
  true
}

# zp_hostile_paste FILE: control characters (not the terminal's signal keys
# Ctrl+C, Ctrl+Z and Ctrl+\, nor Enter), fragments of escape sequences,
# reports a terminal sends (cursor position, device attributes, mouse,
# strings), bracketed-paste marks, NUL, bytes that are not UTF-8 and wide
# characters, and no 1, 2, Z or z outside those sequences: keys that can
# switch a player or place a disc. Every Esc starts a sequence of some kind
# (an Esc on its own would be the Esc key).
zp_hostile_paste() {
  local -a parts=(
    $'\x01' $'\x02' $'\x04' $'\x05' $'\x06' $'\x07' $'\x08' $'\x09' $'\x0b' $'\x0c' $'\x0e'
    $'\x0f' $'\x10' $'\x11' $'\x12' $'\x13' $'\x14' $'\x15' $'\x16' $'\x17' $'\x18' $'\x19'
    $'\x1d' $'\x1e' $'\x1f' $'\x7f'
    $'\e[' $'\e[A' $'\e[3~' $'\e[5;5~' $'\e[?6c' $'\e[?64;6;9c' $'\e[38;47R' $'\e[<0;35;7M'
    $'\e[<0;35;7m' $'\e[M @@' $'\e[200~pasted\e[201~' $'\e[x' $'\e[;;;;;;;;;;;;;;;;;;;;;;;;q'
    $'\eO' $'\eOA' $'\eOP' $'\eOs' $'\e]0;hostile title\a' $'\e]8;;x\e\\' $'\eP+q544e\e\\'
    $'\e_apc\e\\' $'\e[999;999;999;999;999;999;999;999;999;999;999H'
    $'\xff' $'\xfe' $'\xc0\xaf' $'\x80' $'\xe2\x98' $'\xf0\x9f' 'é' '☺' '∙' '漢字' '€'
    'a' 'b' 'q' 'x' '3' '9' ' ' '!' '~' 'R' 'r' '[' 'O'
  )
  local i text=
  RANDOM=5
  for ((i = 0; i < 400; i++)); do text+=${parts[RANDOM % ${#parts[@]}]}; done
  printf '%s\0%s' "$text" "$text" >"$1"
}

zp_program_is_sane() {
  local pid
  pid=$(zt_wait_pid)
  [ -n "$(zt_proc_state "$pid")" ] || zt_fail "the program is gone"
  [ "$(zt_flag pane_title)" = "ZAVRO Othello" ] || zt_fail "title is now '$(zt_flag pane_title)'"
  [ "$(zt_flag alternate_on)" = 1 ] || zt_fail "not on the alternate screen any more"
  zp_expect_frame "the screen after the hostile paste"
}

# In the menu a hostile paste does nothing; the next key is acted on at once.
case_paste_hostile_menu() {
  zt_start
  zp_take_frame
  zp_hostile_paste "$ZT_DIR/hostile"
  zp_paste "$ZT_DIR/hostile"
  zt_keys 1
  zt_wait_row 7 '║ CPU   Score    ║$' "a toggle after the paste"
  zp_program_is_sane
  zp_panel_is idle || zt_fail "the menu's key help changed"
  zp_labels_are CPU MAN || zt_fail "player 2's label changed"
  zt_keys Escape
  zt_expect_status 0
  zt_expect_restored
}

# In a human turn a hostile paste may move the cursor (it holds arrows) but
# changes nothing else; Esc after it suspends at once.
case_paste_hostile_game() {
  zp_load_script first first
  zt_start
  zp_take_frame
  zp_play 0 0
  zp_hostile_paste "$ZT_DIR/hostile"
  zp_paste "$ZT_DIR/hostile"
  zt_keys Escape
  zt_wait_row 12 '║ Game Suspended ║$' "Esc after the paste"
  zp_program_is_sane
  zp_panel_is suspended || zt_fail "the suspended key help"
  zt_poll "the board of the first turn" zp_grid_shown 0
  zt_match_row 7 'Score  2 ║$' && zt_match_row 10 'Score  2 ║$' || zt_fail "the counts changed"
  zt_keys Escape
  zt_expect_status 0
  zt_expect_restored
}

# Bytes that are not UTF-8 cost nothing but themselves: the keys right
# behind them in the same read still count.
case_paste_invalid_utf8() {
  zt_start
  zt_wait_menu
  printf '\xff1\xc3(2\xe2\x98x\xf0\x9f\x98\x80\x80q' >"$ZT_DIR/bytes"
  zp_paste "$ZT_DIR/bytes"
  zt_wait_row 7 '║ CPU   Score    ║$' "the 1 after \\xff"
  zt_wait_row 10 '║ CPU   Score    ║$' "the 2 after \\xc3("
  zt_keys Escape
  zt_expect_status 0
  zt_expect_restored
}

# ---- 6. Alt, modifiers and the keypad, as tmux sends them ----

# zp_wait_cursor ROW COL: the game's cursor on that screen cell (the
# terminal's own cursor is parked there).
zp_cursor_at() { [ "$(zt_flag cursor_x),$(zt_flag cursor_y)" = "$(($2 - 1)),$(($1 - 1))" ]; }
zp_wait_cursor() { zt_poll "the cursor at row $1, column $2" zp_cursor_at "$1" "$2"; }

# Esc followed at once by a key is Alt with that key: the key's own code.
# A modified arrow is that arrow. A lone Esc is still Esc. TERM decides
# whether curses knows the modified arrows (tmux-256color) or the raw
# sequences reach the program (screen).
zp_alt_and_modified_keys() {
  zt_start --term "$1"
  zt_wait_menu
  zt_keys Enter
  zt_wait_row 12 '║ Player 1 Turn  ║$'
  zp_wait_cursor 6 15  # A1
  zt_keys Escape Down
  zp_wait_cursor 8 15  # A2: Esc and Down in one read
  zt_match_row 12 '║ Player 1 Turn  ║$' || zt_fail "Esc with Down suspended the game"
  zt_keys M-Right
  zp_wait_cursor 8 19
  zt_keys S-Right C-Right
  zp_wait_cursor 8 27
  zt_keys C-S-Down
  zp_wait_cursor 10 27  # D3, a legal square
  zt_keys M-Left M-S-Right
  zp_wait_cursor 10 27
  zt_keys Escape z  # Alt+z places the disc
  zt_wait_row 12 '║ Player 2 Turn  ║$' "Alt+z played D3"
  zt_wait_row 10 '^ {10}3 ║   │   │ ∙ │ ☺ │ ∙ │   │   │   ║ 3' "the disc on D3"
  zt_keys Escape
  zt_wait_row 12 '║ Game Suspended ║$' "a lone Esc"
  zt_keys Escape 1  # Alt+1 in the suspension menu: player 1's toggle
  zt_wait_row 7 '║ CPU   Score  4 ║$' "Alt+1 switched player 1"
  zt_match_row 12 '║ Game Suspended ║$' || zt_fail "Alt+1 left the suspension menu"
  zt_keys M-1
  zt_wait_row 7 '║ MAN   Score  4 ║$' "M-1 switched player 1 back"
  zt_keys Enter
  zt_wait_row 12 '║ Player 2 Turn  ║$'
  zt_keys Escape
  zt_wait_row 12 '║ Game Suspended ║$'
  zt_keys Escape
  zt_expect_status 0
  zt_expect_restored
}

case_alt_and_modified_keys() { zp_alt_and_modified_keys tmux-256color; }
case_alt_and_modified_keys_raw() { zp_alt_and_modified_keys screen; }

# The keypad: its digits and Enter in the menu and the suspension menu. The
# program leaves the keypad numeric (with Num Lock its keys are digits,
# without it arrows and the like, in every terminal).
case_keypad() {
  zt_start
  zt_wait_menu
  [ "$(zt_flag keypad_flag)" = 0 ] || zt_fail "the keypad is in application mode"
  zt_keys KP1
  zt_wait_row 7 '║ CPU   Score    ║$' "keypad 1"
  zt_keys KP2
  zt_wait_row 10 '║ CPU   Score    ║$' "keypad 2"
  zt_keys KP1 KP2
  zt_wait_row 7 '║ MAN   Score    ║$' "keypad 1 again"
  zt_wait_row 10 '║ MAN   Score    ║$' "keypad 2 again"
  zt_keys KPEnter
  zt_wait_row 12 '║ Player 1 Turn  ║$' "keypad Enter"
  zt_keys Escape
  zt_wait_row 12 '║ Game Suspended ║$'
  zt_keys KP2 KPEnter
  zt_wait_row 10 '║ CPU   Score  2 ║$' "keypad 2 while suspended"
  zt_wait_row 12 '║ Player 2 Turn  ║|║ Player 1 Turn  ║$' "keypad Enter continues"
  zt_keys C-c
  zt_expect_status 0
  zt_expect_restored
}

# ---- 7. Resizes in the middle of a game ----

# zp_resize_round CHECK: bigger, too small in either direction, much too
# small, then 80 x 25 again; CHECK runs whenever the game is back in view.
zp_resize_round() {
  local check=$1
  zt_resize 81 26  # centred, the screen stays in place
  zt_wait_row 24 '^ {20}Created by ZAVRO'
  zt_poll "nothing outside the 80 x 25 screen" zp_outside_blank
  zp_expect_frame "the screen at 81 x 26"
  "$check"
  zt_resize 79 25
  zt_poll "the size message" zt_message_is_shown "this one is 79 x 25."
  zt_resize 80 24
  zt_poll "the size message" zt_message_is_shown "this one is 80 x 24."
  zt_wait_gone '║'
  zt_resize 30 10
  zt_poll "the size message" zt_message_is_shown "this one is 30 x 10."
  zt_resize 80 25
  zt_wait_gone 'needs a terminal'
  zp_expect_frame "the screen back at 80 x 25"
  "$check"
}

# A storm of size changes without waiting, ending at 80 x 25.
zp_resize_storm() {
  local i
  for ((i = 0; i < 30; i++)); do zt_resize $((60 + i * 3)) $((15 + i % 15)); done
  zt_resize 80 25
  zt_wait_gone 'needs a terminal'
  zp_expect_frame "the screen after a storm of resizes"
}

zp_check_human() { zp_wait_step 4; }
zp_check_cpu() {
  zt_poll "counts that match the board" zp_counts_match_board
  zp_labels_are CPU CPU || zt_fail "the labels changed"
  zp_panel_is playing || zt_fail "the key help changed"
}

# The bytes that tmux sends for these keys: three for an arrow, one for a
# character.
zp_key_bytes() {
  local key n=0
  for key in "$@"; do
    case $key in Up | Down | Left | Right) n=$((n + 3)) ;; *) n=$((n + 1)) ;; esac
  done
  echo "$n"
}

case_resize_human_turn() {
  zp_load_script first first
  zt_start
  zp_take_frame
  zp_play 0 4
  zp_resize_round zp_check_human
  zp_resize_round zp_check_human
  zp_resize_storm
  zp_check_human
  # Keys typed while the terminal is too small are dropped: the move that
  # they make is made only when typed again at full size.
  zt_resize 70 20
  zt_poll "the size message" zt_message_is_shown "this one is 70 x 20."
  zt_mark_read
  # shellcheck disable=SC2086
  zt_keys ${ZP_KEYS[5]}
  # shellcheck disable=SC2086
  zt_wait_read "$(zp_key_bytes ${ZP_KEYS[5]})"
  zt_resize 80 25
  zp_wait_step 4
  # shellcheck disable=SC2086
  zt_keys ${ZP_KEYS[5]}
  zp_wait_step 5
  zp_expect_frame
  zt_keys Escape
  zt_wait_row 12 '║ Game Suspended ║$'
  zt_keys Escape
  zt_expect_status 0
  zt_expect_restored
}

zp_discs_more_than() {
  local c1 c2 black white dots
  read -r c1 c2 black white dots <<<"$(zp_board_tally)"
  [ $((c1 + c2)) -gt "$1" ]
}

case_resize_cpu_game() {
  zt_start
  zp_take_frame
  zt_keys 1 2 Enter
  zt_wait_row 12 '║ Player [12] Turn  ║$'
  local c1 c2 black white dots
  read -r c1 c2 black white dots <<<"$(zp_board_tally)"
  zp_resize_round zp_check_cpu
  zp_resize_storm
  zp_check_cpu
  zp_resize_round zp_check_cpu
  zt_poll "moves made during the resizes" zp_hurry zp_discs_more_than $((c1 + c2 + 1))
  zt_keys C-c
  zt_expect_status 0
  zt_expect_restored
}

# A computer game stands still while the terminal is too small: its clock
# stops, and it goes on when the terminal is large enough again.
case_too_small_cpu_game() {
  zt_start
  zp_take_frame
  zt_keys 1 2 Enter
  zt_poll "the first computer move" zp_hurry zt_match_row 7 'Score  [3-9] ║$'
  local c1 c2 black white dots before after
  read -r c1 c2 black white dots <<<"$(zp_board_tally)"
  before=$((c1 + c2))
  zt_resize 79 25
  zt_poll "the size message" zt_message_is_shown "this one is 79 x 25."
  sleep 3 # long enough for three moves, were the game to run on
  zt_resize 80 25
  zt_wait_gone 'needs a terminal'
  zp_expect_frame "the screen back at 80 x 25"
  read -r c1 c2 black white dots <<<"$(zp_board_tally)"
  after=$((c1 + c2))
  # One move may fall between the count and the shrink, one after the
  # return: each adds one disc.
  [ $((after - before)) -le 2 ] || zt_fail "$((after - before)) moves made while too small"
  zt_poll "the game going on" zp_hurry zp_discs_more_than $((after + 1))
  zt_keys C-c
  zt_expect_status 0
  zt_expect_restored
}

# ---- 8. Too small from the start ----

# The size message until the terminal is big enough; then the start-up
# screen, which works as usual.
case_too_small_start() {
  zp_load_script first first
  zt_start --size 70x20
  zt_poll "the size message" zt_message_is_shown \
    "ZAVRO Othello needs a terminal of at least 80 x 25; this one is 70 x 20."
  [ "$(zt_text | awk 'length > 70' | wc -l)" = 0 ] || zt_fail "message wider than the pane"
  zt_resize 80 25
  zt_wait_menu
  zt_wait_gone 'needs a terminal'
  zt_wait_row 5 '^ {12}╔═══╤═══╤═══╤═══╤═══╤═══╤═══╤═══╗ {7}╔═{16}╗$'
  zt_wait_row 14 '^ {10}5 ║   │   │   │   │   │   │   │   ║ 5 {5}╚═{16}╝$'
  zt_wait_row 21 '^ {12}╚═══╧═══╧═══╧═══╧═══╧═══╧═══╧═══╝ {7}ESC \.{9} Quit$'
  zt_wait_row 24 '^ {20}Created by ZAVRO   [^ ]+$'
  zp_wait_panel idle
  zp_labels_are MAN MAN || zt_fail "labels"
  zt_expect_style 2 34 13 '15:0:' "the title"
  zt_expect_style 5 13 33 '2:0:' "the grid's top edge"
  zp_play 0 1
  zt_keys Escape
  zt_wait_row 12 '║ Game Suspended ║$'
  # Back to the size it started with: tmux 3.2 and 3.3 put lines of the
  # alternate screen on the normal one when a program leaves it at another
  # size than it entered it with.
  zt_resize 70 20
  zt_poll "the size message" zt_message_is_shown "this one is 70 x 20."
  zt_keys C-c  # Esc would be dropped under the size message
  zt_expect_status 0
  zt_expect_restored
}

# Keys typed under the size message are dropped (Esc does not end the
# program), but Ctrl+C ends it.
case_too_small_esc() {
  zt_start --size 70x20
  zt_poll "the size message" zt_message_is_shown "this one is 70 x 20."
  zt_mark_read
  zt_keys Escape
  zt_wait_read 1
  zt_resize 80 25
  zt_wait_menu
  zt_has_status && zt_fail "Esc typed while too small ended the program"
  zt_resize 70 20
  zt_poll "the size message" zt_message_is_shown "this one is 70 x 20."
  zt_keys C-c
  zt_expect_status 0
  zt_expect_restored
}
