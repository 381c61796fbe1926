#!/usr/bin/env bash
# The terminal version on a pty of its own (bench/terminal/term_bench.cpp):
# idle CPU in the menu, key-to-screen latency, bytes per toggle and per
# cursor move, CPU in a human turn, while the terminal is too small and over
# a computer-against-computer game.
# Called by bench/run with ROOT and BUILD_DIR set.
set -euo pipefail
build=${BUILD_DIR:?}
program=$build/zavro-othello-term
if [ ! -x "$program" ]; then
  echo "terminal: no $program; build the terminal version first" >&2
  exit 1
fi
bench=$build/bench/zavro-bench-term
if [ ! -x "$bench" ]; then
  echo "terminal: $bench is not built (configure with -DZAVRO_BENCH=ON, as bench/run does)" >&2
  exit 1
fi
"$bench" "$program" ${TERM_BENCH_ARGS:-}
