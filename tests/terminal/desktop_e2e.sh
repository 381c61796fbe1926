#!/usr/bin/env bash
# End-to-end cases of zavro-othello-term for real terminals and slow links:
# a cursor sequence split after its Esc (written into the pane's pty with
# gaps), ESCDELAY, and a terminal larger than the screen.
#
#   desktop_e2e.sh CASE     ZAVRO_TERM_BIN names the program; 0 pass, 1 fail
#                           (also when tmux is missing)
#
# The boundaries of the Esc wait (a rest 80 ms after its Esc is its key, one
# at 100 ms is not; the wait grown to twice a late rest's gap, at most 1 s)
# are proven on a clock of the unit tests' own; here the gaps are 0 (every
# key in one go), 300 ms and 1.5 s, far either side of the waits.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=e2e/lib.sh
source "$here/e2e/lib.sh"
# shellcheck source=e2e/cases.sh
source "$here/e2e/cases.sh"  # zt_wait_menu
# shellcheck source=real_lib.sh
source "$here/real_lib.sh"

# split_esc GAP REST: Esc, then REST GAP seconds later.
split_esc() {
  zt_keys Escape
  sleep "$1"
  zt_keys -l "$2"
}

# In the menu: Esc with the rest of Down at once is Down (nothing happens);
# a rest 300 ms late leaves the Esc alone, which quits.
case_split_esc_menu() {
  zt_start
  zt_wait_menu
  zt_keys -H 1b 5b 42  # Esc [ B in one write
  zt_keys 1
  zt_wait_row 7 '║ CPU   Score    ║$' "player 1's toggle after the whole Down"
  zt_keys Escape '[' 'B'  # the same in three writes straight after each other
  zt_keys 1
  zt_wait_row 7 '║ MAN   Score    ║$' "player 1's toggle after a split Down"
  split_esc 0.3 '[1;2B'
  zt_expect_status 0
  zt_expect_restored
}

# In a turn and the suspension menu: an arrow whose rest comes at once moves
# the cursor or does nothing; one 300 ms late is Esc, and its rest is no
# keys: neither 1 nor 2 of "1;2A" toggles a player. Having seen a rest
# come 300 ms late, the program waits that long: the next arrow split so is
# the arrow; one split by longer than that is Esc again, and the r of its
# Esc O r does not abandon the game.
case_split_esc_game() {
  zt_start
  zt_wait_menu
  zt_keys Enter
  zt_wait_row 12 '║ Player 1 Turn  ║$'
  zt_keys Escape '[' 'B'
  zt_keys Escape O B
  zt_poll "the cursor on A3" zp_cursor_is 10 15
  zt_match_row 12 '║ Player 1 Turn  ║$' || zt_fail "a split Down suspended the game"
  split_esc 0.3 '[1;2A'
  zt_wait_row 12 '║ Game Suspended ║$' "the late rest's Esc"
  zt_keys 2  # in order behind the rest: once player 2 is CPU, the rest is read
  zt_wait_row 10 '║ CPU   Score  2 ║$'
  zt_match_row 7 '║ MAN   Score  2 ║$' || zt_fail "the late rest toggled player 1"
  zt_keys 2 Enter
  zt_wait_row 12 '║ Player 1 Turn  ║$'
  split_esc 0.3 'Or'
  zt_poll "the cursor on A4 (Esc O r is Down)" zp_cursor_is 12 15
  zt_match_row 12 '║ Player 1 Turn  ║$' || zt_fail "a Down split by 300 ms suspended the game"
  split_esc 1.5 'Or'
  zt_wait_row 12 '║ Game Suspended ║$' "Esc O r's late Esc"
  zt_keys 1
  zt_wait_row 7 '║ CPU   Score  2 ║$'
  zt_match_row 12 '║ Game Suspended ║$' || zt_fail "the late r abandoned the game"
  # In the suspension menu: an arrow is no key, whole or split.
  zt_keys Escape '[' 'A' 1
  zt_wait_row 7 '║ MAN   Score  2 ║$' "player 1's toggle after a split Up"
  split_esc 0.3 '[A'
  zt_keys 1
  zt_wait_row 7 '║ CPU   Score  2 ║$' "player 1's toggle after an Up split by 300 ms"
  zt_match_row 12 '║ Game Suspended ║$' || zt_fail "a split Up left the suspension menu"
  zt_keys Escape
  zt_expect_status 0
  zt_expect_restored
}

zp_cursor_is() { [ "$(zt_flag cursor_x),$(zt_flag cursor_y)" = "$(($2 - 1)),$(($1 - 1))" ]; }

# ESCDELAY in the environment is the wait: at 2000 ms a rest 300 ms late
# is still its arrow.
case_escdelay() {
  # shellcheck disable=SC2016 # expanded in the pane's shell
  zt_start -- 'ESCDELAY=2000 "$ZT_BIN"'
  zt_wait_menu
  zt_keys Enter
  zt_wait_row 12 '║ Player 1 Turn  ║$'
  split_esc 0.3 '[B'
  zt_poll "the cursor on A2" zp_cursor_is 8 15
  zt_match_row 12 '║ Player 1 Turn  ║$' || zt_fail "the slow Down suspended the game"
  zt_keys C-c
  zt_expect_status 0
}

# A 100 x 40 terminal: the screen in its middle (rows 8 to 32, columns 11
# to 90), everything around it black, in the screen's first colours (light
# grey on black), as the too-small message is.
case_large_terminal() {
  # Every cell of the pane, the trailing blanks too.
  # shellcheck disable=SC2317 # called by zt_cells
  zt_styled() { zt_tmux capture-pane -p -e -N -t "$ZT_TARGET"; }
  zt_start --size 100x40
  zt_poll "the title in the middle" zt_match_row 9 '^ {43}ZAVRO Othello$'
  zt_wait_row 31 '^ {30}Created by ZAVRO'
  zt_wait_row 12 '^ {22}╔═══╤═══╤═══╤═══╤═══╤═══╤═══╤═══╗ {7}╔═{16}╗$'
  local grey_on_black='7:0:'
  zt_expect_style 1 1 100 "$grey_on_black" "the top row"
  zt_expect_style 7 1 100 "$grey_on_black" "the row above the screen"
  zt_expect_style 33 1 100 "$grey_on_black" "the row below the screen"
  zt_expect_style 40 1 100 "$grey_on_black" "the bottom row"
  zt_expect_style 20 1 10 "$grey_on_black" "the left margin"
  zt_expect_style 20 91 10 "$grey_on_black" "the right margin"
  zt_keys 1
  zt_wait_row 14 '║ CPU   Score    ║$' "player 1's toggle"
  # Too small: the message in the same colours.
  zt_resize 60 20
  zt_poll "the size message" zt_message_is_shown "this one is 60 x 20."
  zt_expect_style 1 1 60 "$grey_on_black" "the size message"
  zt_expect_style 20 1 60 "$grey_on_black" "the row below the size message"
  zt_keys Escape
  zt_resize 100 40
  zt_wait_row 14 '║ CPU   Score    ║$' "the screen back"
  zt_keys Escape
  zt_expect_status 0
  zt_expect_restored
}

# The bytes the program sends at start, on Ctrl+Z, at exit and after a
# fatal signal on TERM=xterm-256color (pty_bytes.py).
case_xterm_bytes() {
  command -v python3 >/dev/null || zt_fail "python3 is not installed (see scripts/packages/test)"
  [ -x "$ZT_BIN" ] || zt_fail "no program at $ZT_BIN"
  python3 "$here/pty_bytes.py" "$ZT_BIN" || zt_fail "the bytes sent are wrong"
}

# The palette on pretend terminals that answer nothing, only DA1, colour
# questions without keeping colours, or like xterm (pty_palette.py).
case_palette_probe() {
  command -v python3 >/dev/null || zt_fail "python3 is not installed (see scripts/packages/test)"
  [ -x "$ZT_BIN" ] || zt_fail "no program at $ZT_BIN"
  python3 "$here/pty_palette.py" "$ZT_BIN" || zt_fail "the palette is wrong"
}

# Sizes curses cannot hold (32767, 32768 and 65535 rows or columns): the
# too-large message, Ctrl+C at once, resizes to the game and back
# (pty_sizes.py).
case_huge_sizes() {
  command -v python3 >/dev/null || zt_fail "python3 is not installed (see scripts/packages/test)"
  [ -x "$ZT_BIN" ] || zt_fail "no program at $ZT_BIN"
  python3 "$here/pty_sizes.py" "$ZT_BIN" || zt_fail "a size too large went wrong"
}

# A VTE terminal (xfce4-terminal) opened at 80 x 24, as it opens by
# default: the program asks it to grow to 80 x 25 and plays there; at the
# end it is asked back to 80 x 24.
case_vte_grows() {
  rt_need xfce4-terminal python3
  rt_start_x
  # shellcheck disable=SC2154 # rt_dir: set by rt_start_x (real_lib.sh)
  local run=$rt_dir/run.sh
  rt_script "$run" "'$ZT_BIN'"
  rt_spawn xfce4-terminal --disable-server --geometry 80x24 -x "$run"
  rt_wait_file "$run.before" "the terminal's shell"
  [ "$(cat "$run.before")" = "24 80" ] || zt_fail "xfce4-terminal opened at $(cat "$run.before"), not 24 80"
  local shell_pid program
  shell_pid=$(cat "$run.pid")
  zt_poll "the program" pgrep -P "$shell_pid"
  program=$(pgrep -P "$shell_pid")
  zt_poll "the terminal grown to 80 x 25 (it is $(rt_tty_size "$program"))" rt_size_is "$program" "25 80"
  rt_focus_all xfce4-terminal
  xdotool key Escape
  rt_wait_file "$run.status" "the program's end"
  [ "$(cat "$run.status")" = 0 ] || zt_fail "exit status $(cat "$run.status")"
  zt_poll "the terminal back at 80 x 24 (it is $(rt_tty_size "$shell_pid"))" rt_size_is "$shell_pid" "24 80"
}

# A link that cuts every byte, 110 to 250 ms apart (byte_relay.py, a relay
# on 127.0.0.1; every gap longer than the first wait of 100 ms): the
# terminal's answer at the start comes cut up too, and the program waits
# long enough from the start. No Up quits the menu, no Right suspends a
# game: each is its key; a lone Esc still suspends.
case_byte_relay() {
  command -v python3 >/dev/null || zt_fail "python3 is not installed (see scripts/packages/test)"
  zt_start -- 'python3 '"'$here/byte_relay.py'"' "$ZT_BIN" 7 110 250'
  zt_wait_menu
  zt_keys Up Up Up Up Up Up Up Up Up Up 1
  zt_wait_row 7 '║ CPU   Score    ║$' "the toggle after ten Ups"
  zt_has_status && zt_fail "an Up quit the menu"
  zt_keys 1 Enter
  zt_wait_row 12 '║ Player 1 Turn  ║$'
  zt_keys Right Right Right Right Right Right Right Right Right Right
  zt_poll "the cursor on C1 after ten Rights" zp_cursor_is 6 23
  zt_match_row 12 '║ Player 1 Turn  ║$' || zt_fail "a Right suspended the game"
  zt_keys Escape
  zt_wait_row 12 '║ Game Suspended ║$' "Esc suspending"
  zt_keys Escape
  zt_expect_status 0
}

# Konsole (which claims xterm-256color but shows its own cube for colours
# a program sets): the game in Konsole's own 16 colours. A row of Konsole's
# colours 0 to 15, shown (and cleared) before the game, gives them from a
# screenshot;
# in the game's screenshot every colour of the menu is there (in glyphs'
# stems, of the exact colour) in the
# terminal colour it maps to, and none of the cube's entries 17 to 31.
kc_shot() { xdotool search --class konsole >/dev/null 2>&1 && import -window root -depth 8 "ppm:$1" 2>/dev/null; }
kc_palette_shown() {
  kc_shot "$rt_dir/bar.ppm" && python3 "$here/shot_colours.py" palette "$rt_dir/bar.ppm" >"$rt_dir/palette"
}
# kc_colours_shown INDEX...: each palette index's terminal colour in 5 pixels
# or more of a fresh screenshot.
kc_colours_shown() {
  local -a terminal=(0 4 2 6 1 5 3 7) want=()
  local -a konsole
  mapfile -t konsole <"$rt_dir/palette"
  local i n
  for i in "$@"; do want+=("${konsole[$(((i & 8) + terminal[i & 7]))]}"); done
  kc_shot "$rt_dir/game.ppm" || return 1
  # The game's screen, not the row of colours before it.
  python3 "$here/shot_colours.py" palette "$rt_dir/game.ppm" >/dev/null 2>&1 && return 1
  for n in $(python3 "$here/shot_colours.py" count "$rt_dir/game.ppm" "${want[@]}"); do
    [ "$n" -ge 5 ] || return 1
  done
}
case_konsole_colours() {
  rt_need konsole import python3
  rt_start_x
  local run=$rt_dir/run.sh
  # shellcheck disable=SC2016 # expanded by the script's shell
  rt_script "$run" 'for i in 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15; do printf "\033[48;5;%dm    " "$i"; done
printf "\033[0m\n"
while [ ! -e '"'$rt_dir/go'"' ]; do sleep 0.05; done
printf "\033[H\033[2J"
'"'$ZT_BIN'"
  HOME=$rt_dir XDG_RUNTIME_DIR=$rt_dir rt_spawn konsole --nofork --hide-menubar --hide-tabbar -e "$run"
  zt_poll "Konsole's 16 colours on its screen" kc_palette_shown
  zt_log "Konsole's colours: $(tr '\n' ' ' <"$rt_dir/palette")"
  touch "$rt_dir/go"
  # The menu: title and WHITE 15, grid 2, letters and keys 10, MAN 14,
  # BLACK 7, credit 13 and 11.
  zt_poll "the menu in Konsole's colours" kc_colours_shown 15 2 10 14 7 13 11
  local -a cube=(00005f 000087 0000af 0000d7 0000ff 005f00 005f5f 005f87 005faf 005fd7 005fff 008700
    00875f 008787 0087af)
  local n
  for n in $(python3 "$here/shot_colours.py" count "$rt_dir/game.ppm" "${cube[@]}"); do
    [ "$n" = 0 ] || zt_fail "the 256-colour cube's entries 17-31 on the screen"
  done
  rt_focus_all konsole
  xdotool key 1 2
  zt_poll "CPU in brown (Konsole's colour 3)" kc_colours_shown 6
  xdotool key Escape
  rt_wait_file "$run.status" "the program's end"
  [ "$(cat "$run.status")" = 0 ] || zt_fail "exit status $(cat "$run.status")"
}

# GNU screen (in the tests' tmux, as a user runs it in a terminal): the
# game in the terminal's own 16 colours, since screen cannot show colours
# a program sets; after the program screen's window keeps its title.
case_gnu_screen() {
  rt_need screen
  zt_start --size 80x26 -- 'mkdir -m 700 "$ZT_DIR/screens" && SCREENDIR="$ZT_DIR/screens" \
    screen -q -c /dev/null -S zt -T screen-256color \
    sh -c '"'"'"$0"; echo "STATUS=$?"; exec sleep 600'"'"' "$ZT_BIN"'
  # screen's server leaves the pane's session: it is ended by name.
  trap 'SCREENDIR="$ZT_DIR/screens" screen -S zt -X quit >/dev/null 2>&1; zt_cleanup' EXIT
  zt_wait_menu
  zt_expect_style 2 34 13 '15:0:' "the title"
  zt_expect_style 7 55 3 '11:0:' "MAN"
  zt_expect_style 5 13 33 '2:0:' "the grid"
  zt_keys 1
  zt_wait_style 7 55 '3:0:' "CPU in brown"
  zt_keys Escape
  zt_wait_text '^STATUS=0$' "the program's end in screen"
  [ "$(zt_flag pane_title)" = "ZAVRO Othello" ] ||
    zt_fail "the title after the program in screen is '$(zt_flag pane_title)'"
}

# mosh over a loopback sshd of the test's own (keys made for the test,
# 127.0.0.1 only): mosh claims xterm-256color but shows no colour a
# program sets: the game in the terminal's own 16 colours, discs seen.
mo_made_run_sshd=
mo_cleanup() {
  # mosh-server runs on by itself: the program under it, then it, are ended.
  local dir pid parent
  for dir in /proc/[0-9]*; do
    [ "$dir/exe" -ef "$ZT_BIN" ] || continue
    pid=${dir#/proc/}
    parent=$(zt_ppid "$pid") || continue
    grep -q mosh-server "/proc/$parent/cmdline" 2>/dev/null && kill "$parent" "$pid" 2>/dev/null
  done
  rt_cleanup
  [ -n "$mo_made_run_sshd" ] && rmdir /run/sshd 2>/dev/null
  zt_cleanup
}
case_mosh() {
  rt_need mosh mosh-server ssh ssh-keygen /usr/sbin/sshd python3
  rt_setup
  trap mo_cleanup EXIT
  local d=$rt_dir port
  ssh-keygen -q -t ed25519 -N '' -f "$d/host" && ssh-keygen -q -t ed25519 -N '' -f "$d/id" ||
    zt_fail "ssh-keygen cannot make the test's keys"
  cp "$d/id.pub" "$d/authorized_keys"
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  printf '%s\n' "ListenAddress 127.0.0.1" "Port $port" "HostKey $d/host" \
    "AuthorizedKeysFile $d/authorized_keys" "PidFile none" "UsePAM no" "StrictModes no" \
    "PermitRootLogin prohibit-password" "PasswordAuthentication no" \
    "KbdInteractiveAuthentication no" >"$d/sshd_config"
  # sshd insists on its privilege separation folder, which its service makes.
  if [ ! -d /run/sshd ]; then
    mkdir -m 755 /run/sshd && mo_made_run_sshd=1
  fi
  rt_spawn /usr/sbin/sshd -D -e -f "$d/sshd_config"
  zt_poll "sshd listening" grep -q 'Server listening' "$d/spawned.log"
  local ssh="ssh -F /dev/null -p $port -i $d/id -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null -o BatchMode=yes"
  zt_start -- "mosh --ssh='$ssh' --server='mosh-server new -i 127.0.0.1 -l LC_ALL=C.UTF-8' root@127.0.0.1 -- \"\$ZT_BIN\""
  trap mo_cleanup EXIT  # zt_start set its own
  zt_wait_menu
  zt_expect_style 2 34 13 '15:0:' "the title"
  zt_expect_style 7 55 3 '11:0:' "MAN"
  zt_expect_style 5 13 33 '2:0:' "the grid"
  zt_keys 1
  zt_wait_style 7 55 '3:0:' "CPU in brown"
  zt_keys 1 Enter
  zt_wait_row 12 '║ Player 1 Turn  ║$'
  # Discs of the start: D4 white, E4 black.
  zt_expect_style 12 27 1 '15:0:' "D4's white disc"
  zt_expect_style 12 31 1 '7:0:' "E4's black disc"
  zt_keys Escape
  zt_wait_row 12 '║ Game Suspended ║$'
  zt_keys Escape
  zt_wait_text '^EXIT=' "mosh's end"
}

# xterm (as xterm-256color), which shows the colours a program sets: the
# game in the exact palette (screenshot), and after the game xterm's
# palette as the player had it (a theme in entries 1 and 200 of their own,
# 16 to 31 xterm's): the entries asked for before and after are the same.
xt_query='import os, select, sys, termios, tty
old = termios.tcgetattr(0)
tty.setraw(0)
entries = [1, 200] + list(range(16, 32))
os.write(1, b"".join(b"\033]4;%d;?\007" % n for n in entries) + b"\033[c")
got = b""
while not got.endswith(b"c"):
    if not select.select([0], [], [], 10)[0]:
        break
    got += os.read(0, 4096)
termios.tcsetattr(0, termios.TCSANOW, old)
open(sys.argv[1], "wb").write(got)'
xt_colours_shown() {
  local n
  import -window root -depth 8 "ppm:$rt_dir/game.ppm" 2>/dev/null || return 1
  for n in $(python3 "$here/shot_colours.py" count "$rt_dir/game.ppm" "$@"); do
    [ "$n" -ge 5 ] || return 1
  done
}
case_xterm_palette() {
  rt_need xterm import python3
  rt_start_x
  local run=$rt_dir/run.sh
  printf '%s\n' "$xt_query" >"$rt_dir/query.py"
  rt_script "$run" "printf '\\033]4;1;rgb:01/02/03\\007\\033]4;200;rgb:07/08/09\\007'
python3 '$rt_dir/query.py' '$rt_dir/palette.before'
'$ZT_BIN'
status=\$?
python3 '$rt_dir/query.py' '$rt_dir/palette.after'
(exit \$status)"
  rt_spawn xterm -tn xterm-256color -geometry 80x25 -e "$run"
  rt_wait_file "$rt_dir/palette.before" "xterm's palette before the program"
  grep -q '4;17;rgb:0000/0000/5f5f' "$rt_dir/palette.before" ||
    zt_fail "xterm does not answer for its colours: $(cat -v "$rt_dir/palette.before")"
  # The menu: grid 2, letters 10, MAN 14, BLACK 7, title 15, credit 13, 11.
  zt_poll "the menu in the exact palette" xt_colours_shown 00aa00 55ff55 ffff55 aaaaaa ffffff \
    ff55ff 55ffff
  rt_focus_all xterm
  xdotool key 1
  zt_poll "CPU in brown" xt_colours_shown aa5500
  xdotool key Escape
  rt_wait_file "$run.status" "the program's end"
  [ "$(cat "$run.status")" = 0 ] || zt_fail "exit status $(cat "$run.status")"
  rt_wait_file "$rt_dir/palette.after" "xterm's palette after the program"
  cmp -s "$rt_dir/palette.before" "$rt_dir/palette.after" ||
    zt_fail "xterm's palette changed: before $(cat -v "$rt_dir/palette.before"), after $(cat -v "$rt_dir/palette.after")"
}

name=${1:?usage: desktop_e2e.sh CASE}
declare -F "case_$name" >/dev/null || zt_fail "no case named $name"
"case_$name"
echo "PASS: $name"
