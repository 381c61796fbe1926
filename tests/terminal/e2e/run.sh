#!/usr/bin/env bash
# Runs one end-to-end case of zavro-othello-term: run.sh CASE (see cases.sh).
# ZAVRO_TERM_BIN names the program; exit status 0 pass, 1 fail.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
source "$here/cases.sh"
source "$here/play_cases.sh"
name=${1:?usage: run.sh CASE}
declare -F "case_$name" >/dev/null || zt_fail "no case named $name"
"case_$name"
echo "PASS: $name"
