#!/usr/bin/env bash
# Runs shellcheck over every shell script of the repository (see
# tests/lib/source_files.sh for which files, in a checkout and outside): the files
# named *.sh, those with a sh or bash #! line, and those sourced ones that
# name their shell with a "shellcheck shell=" directive.
#   tests/shellcheck.sh SHELLCHECK SOURCE_DIR
set -euo pipefail
shellcheck=$1
[ -x "$shellcheck" ] || { echo "shellcheck is not installed (see scripts/packages/test)" >&2; exit 1; }
# shellcheck source=tests/lib/source_files.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib/source_files.sh"
cd "$2"
scripts=()
while IFS= read -r -d '' f; do
  [ -f "$f" ] || continue
  if [[ $f == *.sh ]] || head -n 1 "$f" | grep -Eq '^#!.*\b(ba)?sh\b' ||
    grep -q '^# shellcheck shell=' "$f"; then
    scripts+=("$f")
  fi
done < <(source_files .)
[ ${#scripts[@]} -gt 0 ] || { echo "no shell scripts found" >&2; exit 1; }
# Warnings and errors; the sources a script names are followed from here.
"$shellcheck" -x -S warning "${scripts[@]}"
