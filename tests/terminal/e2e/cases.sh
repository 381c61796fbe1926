# shellcheck shell=bash
# The end-to-end cases of zavro-othello-term: one function case_NAME per
# CTest test terminal_e2e.NAME (listed in ../CMakeLists.txt). Sourced by
# run.sh after lib.sh.

# Terminal colour numbers of the palette in a 16-colour terminal
# (tmux-256color): palette 14 yellow is 11, 6 brown is 3, 10 light green 10,
# 2 green 2, 15 white 15, 7 grey 7, 13 light magenta 13, 11 light cyan 14.

zt_wait_menu() {
  zt_wait_row 2 '^ {33}ZAVRO Othello$' "the title"
  zt_wait_row 21 'ESC \.{9} Quit' "the menu's key help"
}

case_startup() {
  zt_start
  zt_wait_menu
  # The frame, the side panel and the idle key help.
  zt_wait_row 4 '^ {14}A   B   C   D   E   F   G   H$'
  zt_wait_row 5 '^ {12}╔═══╤═══╤═══╤═══╤═══╤═══╤═══╤═══╗ {7}╔═{16}╗$'
  zt_wait_row 6 '^ {10}1 ║   │   │   │   │   │   │   │   ║ 1 {5}║ Player 1 BLACK ║$'
  zt_wait_row 7 '^ {12}╟───┼───┼───┼───┼───┼───┼───┼───╢ {7}║ MAN   Score    ║$'
  zt_wait_row 9 '^ {12}╟───┼───╬───┼───┼───┼───╬───┼───╢ {7}║ Player 2 WHITE ║$'
  zt_wait_row 10 '║ MAN   Score    ║$'
  zt_wait_row 14 '║ 5 {5}╚═{16}╝$'
  zt_wait_row 17 '^ {12}╟───┼───╬.*╢ {7}1 \.{6} 1P Toggle$'
  zt_wait_row 18 '║ 7 {5}2 \.{6} 2P Toggle$'
  zt_wait_row 19 '╢ {7}Enter \.{6} Start$'
  zt_wait_row 20 '║ 8$'
  zt_wait_row 21 '^ {12}╚═══╧═══╧═══╧═══╧═══╧═══╧═══╧═══╝ {7}ESC \.{9} Quit$'
  zt_wait_row 24 '^ {20}Created by ZAVRO   [^ ]+$'

  zt_expect_style 2 34 13 '15:0:' "the title"
  zt_expect_style 4 15 1 '10:0:' "column letter A"
  zt_expect_style 6 11 1 '10:0:' "row number 1"
  zt_expect_style 5 13 33 '2:0:' "the grid's top edge"
  zt_expect_style 7 55 3 '11:0:' "player 1's MAN"
  zt_expect_style 10 55 3 '11:0:' "player 2's MAN"
  zt_expect_style 6 55 9 '2:0:' "\"Player 1 \""
  zt_expect_style 6 64 5 '7:0:' "BLACK"
  zt_expect_style 9 64 5 '15:0:' "WHITE"
  zt_expect_style 17 53 1 '10:0:' "key 1"
  zt_expect_style 17 54 17 '2:0:' "key 1's description"
  zt_expect_style 19 53 5 '10:0:' "key Enter"
  zt_expect_style 21 53 3 '10:0:' "key ESC"
  zt_expect_style 24 21 16 '13:0:' "the credit"
  zt_expect_style 24 40 8 '14:0:' "the web address"

  [ "$(zt_flag alternate_on)" = 1 ] || zt_fail "not on the alternate screen"
  [ "$(zt_flag cursor_flag)" = 0 ] || zt_fail "the terminal's cursor is shown in the menu"
  [ "$(zt_flag pane_title)" = "ZAVRO Othello" ] || zt_fail "title is '$(zt_flag pane_title)'"
}

case_toggles() {
  zt_start
  zt_wait_menu
  zt_keys 1
  zt_wait_row 7 '║ CPU   Score    ║$' "player 1 CPU"
  zt_expect_style 7 55 3 '3:0:' "player 1's CPU"
  zt_keys 2
  zt_wait_row 10 '║ CPU   Score    ║$' "player 2 CPU"
  zt_expect_style 10 55 3 '3:0:' "player 2's CPU"
  zt_keys 1
  zt_wait_row 7 '║ MAN   Score    ║$' "player 1 MAN again"
  zt_expect_style 7 55 3 '11:0:' "player 1's MAN"
  zt_wait_row 10 '║ CPU   Score    ║$' "player 2 still CPU"
  zt_keys Escape
  zt_expect_status 0
  zt_expect_restored
}

case_exit_esc() {
  zt_start
  zt_wait_menu
  zt_keys Escape
  zt_expect_status 0
  zt_expect_restored
}

case_exit_ctrl_c() {
  zt_start
  zt_wait_menu
  zt_keys C-c
  zt_expect_status 0
  zt_expect_restored
}

case_sigterm() {
  zt_start
  zt_wait_menu
  kill -TERM "$(zt_wait_pid)"
  zt_expect_status 0
  zt_expect_restored
}

# SIGHUP with the terminal still there (kill -HUP): ends like a close.
case_sighup() {
  zt_start
  zt_wait_menu
  kill -HUP "$(zt_wait_pid)"
  zt_expect_status 0
  zt_expect_restored
}

# zt_expect_ends_on_hangup SigCgt|SigIgn: SIGHUP is caught or ignored by
# the program, the pane is killed, and the program ends with status 0.
zt_expect_ends_on_hangup() {
  zt_wait_menu
  local pid mask
  pid=$(zt_wait_pid)
  mask=$(awk -v f="$1:" '$1 == f { print $2 }' "/proc/$pid/status")
  (((16#$mask & 1) != 0)) || zt_fail "SIGHUP is not in $1 ($mask)"
  zt_tmux kill-pane -t "$ZT_TARGET"
  zt_expect_status 0
  zt_poll "process $pid to go" test -z "$(zt_proc_state "$pid")"
}

# The terminal goes away (the pane is killed): SIGHUP, then end, status 0.
case_hangup() {
  zt_start --shell-trap "'true' HUP"
  zt_expect_ends_on_hangup SigCgt
}

# The same with SIGHUP ignored (nohup): the end of input ends the program.
case_hangup_ignored() {
  zt_start --shell-trap "'' HUP"
  zt_expect_ends_on_hangup SigIgn
}

zt_message_is_shown() {
  zt_text | tr '\n' ' ' | tr -s ' ' | grep -Fq "$1"
}

case_small_terminal() {
  zt_start --size 60x20
  zt_poll "the size message" zt_message_is_shown \
    "ZAVRO Othello needs a terminal of at least 80 x 25; this one is 60 x 20."
  [ "$(zt_text | awk 'length > 60' | wc -l)" = 0 ] || zt_fail "message wider than the pane"
  # Keys typed while the game cannot be seen are dropped.
  zt_mark_read
  zt_keys 1 Enter
  zt_wait_read 2
  zt_resize 80 25
  zt_wait_menu
  zt_wait_gone 'needs a terminal'
  zt_match_row 7 '║ MAN   Score    ║$' || zt_fail "a toggle typed while too small was played"
  zt_match_row 12 '║ {16}║$' || zt_fail "Enter typed while too small started a game"
  zt_keys 1
  zt_wait_row 7 '║ CPU   Score    ║$' "a toggle at full size"
  zt_resize 79 30
  zt_poll "the size message" zt_message_is_shown "this one is 79 x 30."
  zt_wait_gone '║'
  # One larger each way: the screen centred stays in the top left (a
  # larger terminal is tests/terminal/desktop_e2e.sh's), the rest blank.
  zt_resize 81 26
  zt_wait_menu
  zt_wait_row 5 '^ {12}╔═══╤.*╗ {7}╔═{16}╗$'
  zt_wait_row 24 '^ {20}Created by ZAVRO'
  [ -z "$(zt_text | sed -n '26p' | tr -d ' ')" ] || zt_fail "the row below the game is not blank"
  zt_expect_style 7 55 3 '3:0:' "player 1's CPU after the resizes"
}

# A game on the screen: discs, hint dots, the blinking block cursor, a move
# and the suspension menu; then Ctrl+C in the suspended game.
case_game_view() {
  zt_start
  zt_wait_menu
  zt_keys Enter
  zt_wait_row 12 'Player 1 Turn  ║$' "player 1's turn"
  # Board square (r, c) is at screen row 2r + 6, column 4c + 15.
  zt_wait_row 12 '^ {10}4 ║   │   │ ∙ │ ☻ │ ☺ │   │   │   ║ 4'
  zt_wait_row 14 '^ {10}5 ║   │   │   │ ☺ │ ☻ │ ∙ │   │   ║ 5'
  zt_wait_row 10 '^ {10}3 ║   │   │   │ ∙ │   │   │   │   ║ 3'
  zt_expect_style 12 27 1 '15:0:' "the white disc on D4"
  zt_expect_style 12 31 1 '7:0:' "the black disc on E4"
  zt_expect_style 10 27 1 '10:0:' "the hint dot on D3"
  zt_wait_row 7 'MAN   Score  2 ║$' "player 1's count"

  # The cursor on A1 blinks: a block in the cell's colour, then nothing.
  zt_wait_style 6 15 '[0-9]+:0:r' "the cursor block on A1"
  zt_wait_style 6 15 '[0-9]+:0:' "the cursor's off phase"
  zt_wait_style 6 15 '[0-9]+:0:r' "the cursor block again"
  [ "$(zt_flag cursor_x),$(zt_flag cursor_y)" = "14,5" ] ||
    zt_fail "terminal cursor at $(zt_flag cursor_x),$(zt_flag cursor_y), not on A1"
  [ "$(zt_flag cursor_flag)" = 0 ] || zt_fail "the terminal's own cursor is shown"

  # Three times Right and twice Down: to D3, a legal square; Z plays it.
  zt_keys Right
  zt_wait_style 6 19 '[0-9]+:0:r' "the cursor on B1"
  zt_keys Right Right Down Down
  zt_wait_style 10 27 '10:0:r' "the cursor on D3, in the dot's colour"
  zt_keys z
  zt_wait_row 12 'Player 2 Turn  ║$' "player 2's turn"
  zt_wait_row 10 '^ {10}3 ║   │   │ ∙ │ ☺ │ ∙ │   │   │   ║ 3' "the disc on D3"
  zt_wait_row 12 '^ {10}4 ║   │   │   │ ☺ │ ☺ │   │   │   ║ 4' "D4 flipped"
  zt_wait_row 7 'MAN   Score  4 ║$' "player 1's new count"

  zt_keys Escape
  zt_wait_row 12 'Game Suspended ║$'
  zt_wait_row 19 'Enter \.{3} Continue$'
  zt_wait_row 20 'R \.{5} Game Reset$'
  zt_keys C-c
  zt_expect_status 0
  zt_expect_restored
}

# Ctrl+Z in a shell with job control: the shell gets the terminal back while
# the program is stopped, and fg brings the game back as it was.
case_suspend() {
  zt_start -- 'HISTFILE=/dev/null PS1="zt$ " bash --norc --noprofile -i'
  zt_wait_text '^zt\$' "the shell's prompt"
  zt_keys "stty -g >'$ZT_DIR/shell.stty'" Enter
  zt_keys "'$ZT_BIN'" Enter  # alone: a list would go on when it stops
  zt_wait_menu
  zt_keys 2
  zt_wait_row 10 '║ CPU   Score    ║$'
  local pid
  pid=$(zt_wait_pid)
  [ "$(zt_flag pane_title)" = "ZAVRO Othello" ] || zt_fail "title '$(zt_flag pane_title)'"
  zt_keys C-z
  zt_wait_text 'Stopped' "the shell's job report"
  [ "$(zt_proc_state "$pid")" = T ] || zt_fail "the program is not stopped"
  zt_wait_flag alternate_on 0
  [ "$(zt_flag cursor_flag)" = 1 ] || zt_fail "cursor hidden while stopped"
  zt_wait_flag pane_title "$ZT_SHELL_TITLE" "the shell's title while stopped"
  zt_keys "stty -g >'$ZT_DIR/stopped.stty'" Enter
  zt_poll "the shell's modes" test -s "$ZT_DIR/stopped.stty"
  cmp -s "$ZT_DIR/shell.stty" "$ZT_DIR/stopped.stty" || zt_fail "terminal modes changed while stopped"
  zt_keys fg Enter
  zt_wait_flag alternate_on 1
  zt_wait_menu
  zt_wait_flag pane_title "ZAVRO Othello" "the title after fg"
  zt_wait_row 10 '║ CPU   Score    ║$' "the screen as it was"
  zt_wait_row 5 '╔═{16}╗$'
  zt_keys 2
  zt_wait_row 10 '║ MAN   Score    ║$' "keys after fg"
  zt_keys Escape
  zt_wait_flag alternate_on 0
  zt_keys 'echo PROGRAM_EXIT=$?' Enter
  zt_wait_text '^PROGRAM_EXIT=0$'
  zt_wait_flag pane_title "$ZT_SHELL_TITLE" "the shell's title at the end"
}

# Ctrl+Z and fg, ten times, with the program under a wrapper that does not
# exec it (the wrapper stops at once, and the shell takes the terminal back
# before the program has given it back): every fg brings it back, reading
# keys; every Ctrl+Z stops it.
case_suspend_wrapper() {
  zt_start -- 'HISTFILE=/dev/null PS1="zt$ " bash --norc --noprofile -i'
  zt_wait_text '^zt\$' "the shell's prompt"
  zt_keys "sh -c '\"\$0\"; echo WRAPPER_DONE' '$ZT_BIN'" Enter
  zt_wait_menu
  local pid round label=MAN
  pid=$(zt_wait_pid)
  for round in 1 2 3 4 5 6 7 8 9 10; do
    zt_keys C-z
    zt_wait_flag alternate_on 0
    zt_poll "the program stopped (round $round)" zp_state_is "$pid" T
    zt_keys clear Enter fg Enter
    zt_wait_flag alternate_on 1
    zt_wait_menu
    zt_keys 1
    if [ $label = MAN ]; then label=CPU; else label=MAN; fi
    zt_wait_row 7 "║ $label   Score    ║\$" "keys after fg (round $round)"
    zp_state_is "$pid" T && zt_fail "the program is stopped after fg (round $round)"
  done
  zt_keys Escape
  zt_wait_text '^WRAPPER_DONE$' "the wrapper going on after the program"
}

zp_state_is() { [ "$(zt_proc_state "$1")" = "$2" ]; }

# The title under a TERM whose terminfo entry has no status line
# (xterm-256color): the standard title sequence; the shell's title comes
# back at the end, also after a fatal signal.
case_title() {
  zt_start --term xterm-256color
  zt_wait_menu
  zt_wait_flag pane_title "ZAVRO Othello"
  zt_keys Escape
  zt_expect_status 0
  zt_expect_restored
  zt_start --term xterm-256color
  zt_wait_menu
  zt_wait_flag pane_title "ZAVRO Othello"
  kill -USR1 "$(zt_wait_pid)"
  zt_expect_status $((128 + $(kill -l USR1)))
  zt_expect_restored
}

# A locale without UTF-8: the terminal's line set and plain ASCII.
case_no_utf8() {
  zt_start --locale C
  zt_wait_row 2 '^ {33}ZAVRO Othello$'
  zt_wait_row 5 '^ {12}lqqqwqqqwqqqwqqqwqqqwqqqwqqqwqqqk {7}lq{16}k$'
  zt_wait_row 6 '^ {10}1 x   x   x   x   x   x   x   x   x 1 {5}x Player 1 BLACK x$'
  zt_expect_style 5 13 33 '2:0:a' "the grid in the line set"
  zt_keys Enter
  zt_wait_row 12 '^ {10}4 x   x   x \. x @ x O x   x   x   x 4' "discs and dots in ASCII"
  zt_expect_style 12 23 1 '10:0:' "the hint dot"
  zt_text | LC_ALL=C grep -q '[^ -~]' && zt_fail "characters outside ASCII on the pane"
  zt_keys Escape
  zt_wait_row 12 'Game Suspended x$'
  zt_keys Escape
  zt_expect_status 0
  zt_expect_restored
}

# A terminal whose description says it can set its colours
# (xterm-256color) but that does not answer for them (tmux): the
# terminal's own 16 colours, none of the 256-colour cube's.
case_own_colors() {
  zt_start --term xterm-256color
  zt_wait_menu
  zt_expect_style 2 34 13 '15:0:' "the title"
  zt_expect_style 7 55 3 '11:0:' "MAN"
  zt_expect_style 5 13 33 '2:0:' "the grid"
  zt_keys 1
  zt_wait_style 7 55 '3:0:' "CPU in brown"
  zt_keys Escape
  zt_expect_status 0
  zt_expect_restored
}

# A direct-colour terminal: the palette's exact RGB.
case_direct_colors() {
  infocmp xterm-direct >/dev/null 2>&1 ||
    zt_fail "no xterm-direct terminal description (scripts/packages/test: ncurses-term)"
  zt_start --term xterm-direct
  zt_wait_menu
  zt_expect_style 2 34 13 '#ffffff:#000100:' "the title"
  zt_expect_style 7 55 3 '#ffff55:#000100:' "MAN"
  zt_expect_style 5 13 33 '#00aa00:#000100:' "the grid"
  zt_keys 1
  zt_wait_style 7 55 '#aa5500:#000100:' "CPU in brown"
  zt_keys Escape
  zt_expect_status 0
  zt_expect_restored
}

# Terminals that cannot be used: one line on stderr, status 1, and the
# terminal untouched.
case_bad_terminal() {
  zt_start --term zt-no-such-terminal -- '"$ZT_BIN"; echo "BOGUS=$?";
    TERM=dumb "$ZT_BIN"; echo "DUMB=$?";
    env -u TERM "$ZT_BIN"; echo "UNSET=$?";
    TERM=tmux-256color "$ZT_BIN" >"$ZT_DIR/out"; echo "REDIRECTED=$?"'
  zt_wait_text '^REDIRECTED='
  local expected
  expected='zavro-othello-term: unknown terminal type "zt-no-such-terminal" (TERM)
BOGUS=1
zavro-othello-term: the terminal type "dumb" (TERM) cannot place the cursor
DUMB=1
zavro-othello-term: TERM is not set, so the terminal type is unknown
UNSET=1
zavro-othello-term: standard output is not a terminal
REDIRECTED=1'
  zt_wait_text '^EXIT='
  local got
  got=$(zt_text | sed '/^$/d' | sed '/^EXIT=/d')
  [ "$got" = "$expected" ] || zt_fail "pane shows:
$got
expected:
$expected"
  [ ! -s "$ZT_DIR/out" ] || zt_fail "wrote to a redirected standard output"
  zt_expect_restored
}

# Standard input not a terminal: no tmux needed.
case_not_a_terminal() {
  zt_setup
  local status
  "$ZT_BIN" </dev/null >"$ZT_DIR/out" 2>"$ZT_DIR/err" && status=0 || status=$?
  [ "$status" = 1 ] || zt_fail "status $status with </dev/null, expected 1"
  [ ! -s "$ZT_DIR/out" ] || zt_fail "wrote to standard output: $(cat -v "$ZT_DIR/out")"
  [ "$(cat "$ZT_DIR/err")" = "zavro-othello-term: standard input is not a terminal" ] ||
    zt_fail "stderr: $(cat -v "$ZT_DIR/err")"
  echo 1z | "$ZT_BIN" >"$ZT_DIR/out" 2>"$ZT_DIR/err" && status=0 || status=$?
  [ "$status" = 1 ] || zt_fail "status $status from a pipe, expected 1"
  [ "$(wc -l <"$ZT_DIR/err")" = 1 ] || zt_fail "stderr from a pipe: $(cat -v "$ZT_DIR/err")"
}
