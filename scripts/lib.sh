# Shared by scripts/play and scripts/test: makes sure Debian packages are
# installed. As root it installs what is missing with apt-get; otherwise it
# prints the exact command to run and stops.

# need_packages [--no-install-recommends] PACKAGE...
need_packages() {
  local flags=()
  if [ "${1:-}" = --no-install-recommends ]; then
    flags+=(--no-install-recommends)
    shift
  fi
  local missing=()
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages. Install them with:" >&2
    echo "  sudo apt-get install -y ${flags[*]:+${flags[*]} }${missing[*]}" >&2
    exit 1
  fi
  echo "Installing ${missing[*]} ..." >&2
  if [ -z "${ZAVRO_APT_UPDATED:-}" ]; then
    DEBIAN_FRONTEND=noninteractive apt-get update -qq >&2
    export ZAVRO_APT_UPDATED=1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${flags[@]}" "${missing[@]}" >&2
}

# What building the game needs.
need_build_packages() {
  need_packages cmake make g++ pkg-config libncurses-dev libsdl2-dev zlib1g-dev
  # The window version's font; its recommends would pull in console setup.
  need_packages --no-install-recommends console-data
}
