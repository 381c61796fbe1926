#!/usr/bin/env bash
# The command line of one executable, with no terminal and no display:
# --help, --version, a bad option; and the manual page and the README name
# every option that --help lists.
#
#   command_line.sh EXECUTABLE VERSION SOURCE_DIR
set -euo pipefail
exe=$1 version=$2 src=$3
name=$(basename "$exe")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL ($name): $*" >&2
  for f in out err; do
    [ -s "$work/$f" ] && { echo "standard ${f/err/error}:" >&2; cat "$work/$f" >&2; }
  done
  exit 1
}

# run ARGS...: runs it with nothing of a terminal or a display to find, and
# leaves its status in $status, its output in $work/out and $work/err.
run() {
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER TERM=dumb LC_ALL=C \
    timeout 10 "$exe" "$@" </dev/null >"$work/out" 2>"$work/err" || status=$?
}

run --help
[ "$status" -eq 0 ] || fail "--help: exit status $status"
[ ! -s "$work/err" ] || fail "--help wrote to standard error"
[ "$(head -1 "$work/out")" = "Usage: $name$([ "$name" = zavro-othello ] && echo ' [--scale N] [--fullscreen]')" ] ||
  fail "--help does not begin with the usage"
cp "$work/out" "$work/help"

run --version
[ "$status" -eq 0 ] || fail "--version: exit status $status"
[ "$(cat "$work/out")" = "$name $version" ] || fail "--version says \"$(cat "$work/out")\", not \"$name $version\""
[ ! -s "$work/err" ] || fail "--version wrote to standard error"

# usage_error WHAT ARGS...: status 2, nothing on standard output, and on
# standard error the reason, then the usage.
usage_error() {
  local what=$1
  shift
  run "$@"
  [ "$status" -eq 2 ] || fail "$*: exit status $status, expected 2"
  [ ! -s "$work/out" ] || fail "$*: wrote to standard output"
  [ "$(head -1 "$work/err")" = "$name: $what" ] || fail "$*: the first line is not \"$name: $what\""
  grep -q "^Usage: $name" "$work/err" || fail "$*: no usage on standard error"
}
usage_error "unknown option '--bogus'" --bogus
usage_error "unexpected argument 'extra'" extra
if [ "$name" = zavro-othello ]; then
  usage_error "--scale takes a whole number of 1 or more, not '0'" --scale 0
else
  usage_error "--scale is an option of the window version, zavro-othello" --scale 2
  usage_error "--fullscreen is an option of the window version, zavro-othello" --fullscreen
fi

# The options --help lists, each in the manual page and the README.
options=$(sed -n '/^Options:/,$p' "$work/help" | grep -o -- '^  --[a-z]*' | tr -d ' ')
[ -n "$options" ] || fail "--help lists no options"
man=$(sed 's/\\-/-/g' "$src/data/zavro-othello.6")
for option in $options; do
  grep -q -- "$option" <<<"$man" || fail "the manual page does not name $option"
  grep -q -- "$option" "$src/README.md" || fail "the README does not name $option"
done
echo "ok: $name"
