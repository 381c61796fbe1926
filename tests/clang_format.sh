#!/usr/bin/env bash
# Every C++ file of the repository is formatted with its .clang-format; the
# check fails when it finds no C++ file to check.
#   tests/clang_format.sh CLANG_FORMAT SOURCE_DIR
set -euo pipefail
clang_format=$1
[ -x "$clang_format" ] || { echo "clang-format is not installed (see scripts/packages/test)" >&2; exit 1; }
# shellcheck source=tests/lib/source_files.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib/source_files.sh"
cd "$2"
files=()
while IFS= read -r -d '' f; do
  [[ $f == *.cpp || $f == *.h ]] && [ -f "$f" ] && files+=("$f")
done < <(source_files .)
[ ${#files[@]} -gt 0 ] || { echo "no C++ files found to check in $PWD" >&2; exit 1; }
"$clang_format" --dry-run -Werror "${files[@]}"
echo "ok: ${#files[@]} C++ files formatted"
