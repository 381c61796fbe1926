#!/usr/bin/env bash
# Runs shellcheck over every shell script of the repository: the files
# named *.sh, those with a sh or bash #! line, and those sourced ones that
# name their shell with a "shellcheck shell=" directive.
#   tests/shellcheck.sh SHELLCHECK SOURCE_DIR
set -euo pipefail
shellcheck=$1
cd "$2"
scripts=()
while IFS= read -r -d '' f; do
  [ -f "$f" ] || continue
  if [[ $f == *.sh ]] || head -n 1 "$f" | grep -Eq '^#!.*\b(ba)?sh\b' ||
    grep -q '^# shellcheck shell=' "$f"; then
    scripts+=("$f")
  fi
done < <(git ls-files -z)
[ ${#scripts[@]} -gt 0 ] || { echo "no shell scripts found" >&2; exit 1; }
# Warnings and errors; the sources a script names are followed from here.
"$shellcheck" -x -S warning "${scripts[@]}"
