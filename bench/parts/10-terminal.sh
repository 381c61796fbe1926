#!/usr/bin/env bash
# The terminal version on a pty of its own (bench/terminal/term_bench.cpp):
# idle CPU in the menu, key-to-screen latency, bytes per toggle and per
# cursor move, CPU in a human turn, while the terminal is too small and over
# a computer-against-computer game.
# Called by bench/run with ROOT and BUILD_DIR set.
set -euo pipefail
root=${ROOT:?}
build=${BUILD_DIR:?}
program=$build/zavro-othello-term
if [ ! -x "$program" ]; then
  echo "terminal: no $program; build the terminal version first" >&2
  exit 1
fi
bench=$build/bench-terminal/term_bench
source=$root/bench/terminal/term_bench.cpp
if [ ! -x "$bench" ] || [ "$source" -nt "$bench" ]; then
  mkdir -p "$(dirname "$bench")"
  g++ -std=c++20 -O2 -Wall -Wextra -o "$bench" "$source" -lutil
fi
"$bench" "$program" ${TERM_BENCH_ARGS:-}
