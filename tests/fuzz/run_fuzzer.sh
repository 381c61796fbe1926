#!/usr/bin/env bash
# One fuzz target for a fixed number of runs from a fixed seed, starting
# from its corpus (which it only reads): the same inputs on every machine,
# however fast, so a run never races the clock.
#
#   run_fuzzer.sh FUZZER CORPUS_DIR RUNS
#
# New inputs it finds go to a folder of its own, removed at the end with
# everything else it wrote. A crash fails the test with the input in hex
# and the command that repeats it; ZAVRO_KEEP_FUZZ=DIR keeps the input
# there (to add to the corpus once the fault is fixed).
set -euo pipefail
fuzzer=$1 corpus=$2 runs=$3
[ -x "$fuzzer" ] || { echo "no fuzz target at $fuzzer" >&2; exit 1; }
if [ -z "$(find "$corpus" -maxdepth 1 -type f -print -quit 2>/dev/null)" ]; then
  echo "the corpus $corpus is empty" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/new"
status=0
"$fuzzer" -runs="$runs" -seed=1 -max_len=4096 -print_final_stats=1 \
  -artifact_prefix="$work/" "$work/new" "$corpus" >"$work/log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  tail -n 60 "$work/log" >&2
  for input in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
    [ -f "$input" ] || continue
    echo "---- the input ($(wc -c <"$input") bytes), in hex:" >&2
    od -An -tx1 -v "$input" | head -n 40 >&2
    if [ -n "${ZAVRO_KEEP_FUZZ:-}" ] && mkdir -p "$ZAVRO_KEEP_FUZZ"; then
      cp "$input" "$ZAVRO_KEEP_FUZZ/"
      echo "kept: $ZAVRO_KEEP_FUZZ/$(basename "$input"); repeat with: $fuzzer $ZAVRO_KEEP_FUZZ/$(basename "$input")" >&2
    else
      echo "(set ZAVRO_KEEP_FUZZ=DIR to keep it; then repeat with: $fuzzer DIR/$(basename "$input"))" >&2
    fi
  done
  echo "FAIL: $(basename "$fuzzer") after at most $runs runs from seed 1" >&2
  exit 1
fi
grep -E '^(stat::number_of_executed_units|Done)' "$work/log" || true
echo "ok: $(basename "$fuzzer"), $runs runs from seed 1, no fault"
