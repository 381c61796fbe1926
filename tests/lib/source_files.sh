# shellcheck shell=bash
# source_files DIR: the repository's files below DIR, NUL-separated, as
# paths relative to it: what git tracks in a git checkout; elsewhere (an
# unpacked source tarball, a copy) every file but those of .git, of build
# folders (any folder with a CMakeCache.txt) and of debhelper's staging
# folders. Prints nothing, and returns 1, when there is no file at all, so
# that a check with nothing to check fails.
source_files() {
  local dir=$1 top list
  list=$(mktemp)
  if top=$(git -C "$dir" rev-parse --show-toplevel 2>/dev/null) && [ "$top" -ef "$dir" ]; then
    git -C "$dir" ls-files -z >"$list"
  else
    (cd "$dir" && find . \( -name .git -o -path ./debian/tmp -o -path ./debian/.debhelper \
        -o -path './debian/zavro-othello*' -o \( -type d -exec test -e '{}/CMakeCache.txt' \; \) \) -prune \
        -o -type f -printf '%P\0') >"$list"
  fi
  if [ ! -s "$list" ]; then
    rm -f "$list"
    echo "no source files found in $dir" >&2
    return 1
  fi
  cat "$list"
  rm -f "$list"
}
