# shellcheck shell=bash
# Shared by scripts/play, scripts/test and scripts/screenshots: makes sure
# the Debian packages they need are installed. As root it installs what is
# missing with apt-get, without questions and with apt's output kept in a
# log; otherwise it prints the one command that installs all of it and stops.

zavro_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# package_list NAME...: the packages of scripts/packages/NAME, one a line.
package_list() {
  local name
  for name in "$@"; do
    sed -e 's/#.*//' -e 's/[[:space:]]//g' -e '/^$/d' "$zavro_root/scripts/packages/$name"
  done
}

# need_packages NAME...: every package of those lists is installed, or the
# script stops with the install line.
need_packages() {
  local missing=() p
  while read -r p; do
    # A node from elsewhere brings its own npm, which Debian's conflicts with.
    if [ "$p" = npm ] && command -v npm >/dev/null 2>&1; then continue; fi
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q " ok installed"; then
      missing+=("$p")
    fi
  done < <(package_list "$@" | awk '!seen[$0]++')
  [ ${#missing[@]} -eq 0 ] && return 0

  local line="apt-get install -y --no-install-recommends ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "Some Debian packages are missing. Install them with:" >&2
    if command -v sudo >/dev/null 2>&1; then
      echo "  sudo $line" >&2
    else
      echo "  as root: $line" >&2
    fi
    exit 1
  fi

  local log="${TMPDIR:-/tmp}/zavro-othello-apt.log"
  : >"$log"
  export DEBIAN_FRONTEND=noninteractive DEBCONF_NONINTERACTIVE_SEEN=true
  local apt=(apt-get -y -q -o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold
             -o APT::Install-Recommends=false -o APT::Install-Suggests=false)
  # Without package lists apt knows no package at all: fetch them first.
  if [ -z "${ZAVRO_APT_UPDATED:-}" ]; then
    echo "Updating the package lists (log: $log) ..." >&2
    if ! "${apt[@]}" update >>"$log" 2>&1; then
      tail -n 20 "$log" >&2
      echo "apt-get update failed; the whole log is in $log" >&2
      exit 1
    fi
    export ZAVRO_APT_UPDATED=1
  fi
  # With what they depend on, the missing packages come to this many.
  local total
  total=$("${apt[@]}" -s install "${missing[@]}" 2>/dev/null | grep -c '^Inst ' || true)
  echo "Installing ${total:-${#missing[@]}} packages for ${missing[*]} (log: $log) ..." >&2
  if ! "${apt[@]}" install "${missing[@]}" >>"$log" 2>&1; then
    tail -n 20 "$log" >&2
    echo "Installing the packages failed; the whole log is in $log" >&2
    exit 1
  fi
}

# build_jobs: how many jobs a build and ctest run: the caller's
# CMAKE_BUILD_PARALLEL_LEVEL, else parallel=N of DEB_BUILD_OPTIONS, else one
# a processor.
build_jobs() {
  local jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-} option
  if [ -z "$jobs" ]; then
    for option in ${DEB_BUILD_OPTIONS:-}; do
      case $option in parallel=*) jobs=${option#parallel=} ;; esac
    done
  fi
  [[ $jobs =~ ^[1-9][0-9]*$ ]] || jobs=$(nproc)
  echo "$jobs"
}

# build_in DIR LOG CMAKE-ARGS... [-- TARGET...]: configures DIR and builds it
# (only the targets given, if any), with the output in DIR/LOG; on failure
# shows the first errors with what led to them, then the log's end, and
# stops.
build_in() {
  local dir=$1 log=$1/$2 configure=() targets=()
  shift 2
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    configure+=("$1")
    shift
  done
  [ $# -gt 0 ] && shift
  targets=("$@")
  mkdir -p "$dir"
  if ! { cmake -S "$zavro_root" -B "$dir" "${configure[@]}" &&
         cmake --build "$dir" -j"$(build_jobs)" ${targets[@]:+--target "${targets[@]}"}; } >"$log" 2>&1; then
    show_build_errors "$log"
    echo "The build failed; the whole log is in $log" >&2
    exit 1
  fi
}

# show_build_errors LOG: the lines around the first error of a build log (a
# parallel build goes on for a while after it, so the tail may not hold
# it), the other error lines after it, and the log's last lines.
show_build_errors() {
  local log=$1 first total from to
  first=$(grep -n -m 1 -E 'error:|Error:|CMake Error|undefined reference' "$log" | cut -d: -f1)
  total=$(wc -l <"$log")
  if [ -z "$first" ]; then
    tail -n 40 "$log" >&2
    return
  fi
  from=$((first > 8 ? first - 8 : 1))
  to=$((first + 24))
  echo "The first error, at line $first of $total of the log:" >&2
  sed -n "${from},${to}p" "$log" >&2
  if [ "$total" -gt "$to" ]; then
    echo "Further error lines:" >&2
    tail -n "+$((to + 1))" "$log" | grep -E 'error:|Error:|CMake Error|undefined reference' | head -n 10 >&2 || true
    echo "The log's end:" >&2
    tail -n 5 "$log" >&2
  fi
}
