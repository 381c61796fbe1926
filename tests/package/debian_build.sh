#!/usr/bin/env bash
# Builds the Debian source package as Debian would and checks what it makes,
# in a brand-new root that has nothing else installed (CI runs it in the
# fresh Debian 12 and 13 roots of .ci/fresh-debian):
#
#   1. Only the Build-Depends are installed (apt-get build-dep ./), then
#      dpkg-buildpackage -us -uc with hardening=+all builds every package.
#   2. A second build, in another folder, with umask 002, in another time
#      zone and later, gives the same .deb files byte for byte.
#   3. lintian --pedantic on the .changes: no error and no warning; each
#      informational tag it shows must be one that lintian-info.txt beside
#      this script lists with its reason.
#   4. hardening-check passes on every executable.
#   5. check_deb.sh: the packages' contents, AppStream metadata, the web
#      site as built, and no graphics library below the terminal version.
#   6. piuparts installs, removes and purges each package (with its debug
#      symbols) in a copy of the bare root BASE.
#   7. autopkgtest runs debian/tests on the built packages, installed here.
#
#   debian_build.sh SOURCE BASE     (as root; SOURCE a git checkout,
#                                    BASE a bare root of the same release)
#
# Every step prints its time; the logs are in $ZAVRO_PACKAGE_WORK
# (default /var/tmp/zavro-package), which the next run empties.
set -euo pipefail
source=$(cd "$1" && pwd)
base=$2
work=${ZAVRO_PACKAGE_WORK:-/var/tmp/zavro-package}
here=$(cd "$(dirname "$0")" && pwd)
export DEBIAN_FRONTEND=noninteractive
apt=(apt-get -y -q --no-install-recommends -o DPkg::Lock::Timeout=900)
say() { echo "package: $*" >&2; }
fail() { say "FAIL: $*"; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "needs root (build-dep, piuparts, autopkgtest)"
[ -d "$base/var/lib/dpkg" ] || fail "$base is not a Debian root"
suite=$(. "$base/etc/os-release" && echo "$VERSION_CODENAME")

rm -rf "$work"
mkdir -p "$work/logs"
logs=$work/logs
started=$(date +%s)
step_start=$started
# step NAME: prints how long the step that ends here took.
step() {
  local now
  now=$(date +%s)
  say "$1 ($((now - step_start)) s, $((now - started)) s in all)"
  step_start=$now
}
# run LOG COMMAND...: runs a command with its output in a log, shown on failure.
run() {
  local log=$logs/$1
  shift
  if ! "$@" >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    fail "$* (log: $log)"
  fi
}

# --- 1. The Build-Depends only, and the build. -----------------------------
a=$work/a/zavro-othello
git -c advice.detachedHead=false clone -q "$source" "$a"
run build-dep.log bash -c "cd '$a' && ${apt[*]} build-dep ./"
step "the Build-Depends installed: $(grep -c '^Setting up' "$logs/build-dep.log") packages"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
run build-a.log bash -c "cd '$a' && umask 022 && dpkg-buildpackage -us -uc -jauto"
changes=$(ls "$work"/a/zavro-othello_*.changes)
debs=$(cd "$work/a" && ls ./*.deb)
step "dpkg-buildpackage: $(echo "$debs" | wc -w) packages: $(echo "$debs" | tr '\n' ' ')"

# --- 2. Reproducible: another folder, umask, time zone and time. ------------
# The second build runs no unit tests (the first did), which changes nothing
# that is packaged.
b=$work/elsewhere/second-build/zavro-othello
git -c advice.detachedHead=false clone -q "$source" "$b"
run build-b.log bash -c "cd '$b' && umask 002 && TZ=Pacific/Kiritimati DEB_BUILD_OPTIONS=nocheck dpkg-buildpackage -us -uc -jauto"
for deb in $debs; do
  cmp "$work/a/$deb" "$work/elsewhere/second-build/$deb" >&2 ||
    fail "$deb differs between the two builds (diffoscope $work/a/$deb $work/elsewhere/second-build/$deb)"
done
step "second build (other folder, umask 002, other time zone): every .deb byte for byte the same"

# --- The tools that check the packages. -------------------------------------
run tools.log "${apt[@]}" install lintian devscripts piuparts autopkgtest appstream \
  appstream-compose imagemagick python3-debian file
step "the checking tools installed"

# --- 3. lintian. ------------------------------------------------------------
status=0
lintian --pedantic --display-info --fail-on error,warning "$changes" >"$logs/lintian.log" 2>&1 || status=$?
grep -v '^running with root privileges' "$logs/lintian.log" | sed 's/^/lintian: /' >&2 || true
[ "$status" -eq 0 ] || fail "lintian reports errors or warnings (status $status)"
unexplained=$(grep -E '^[IP]: ' "$logs/lintian.log" | sed -E 's/^[IP]: [^:]+: ([^ ]+).*/\1/' | sort -u |
  grep -vxF -f <(sed -n 's/^\([a-z0-9][a-z0-9-]*\):.*/\1/p' "$here/lintian-info.txt") || true)
[ -z "$unexplained" ] || fail "lintian tags with no reason in lintian-info.txt: $unexplained"
step "lintian --pedantic: no error, no warning, no unexplained tag"

# --- 4. hardening-check on every executable. --------------------------------
# Control-flow protection (x86: IBT and SHSTK; AArch64: BTI and PAC) is
# looked for only on its own architecture, and only where the C library's
# start files are marked for it too: where a bare program built with the
# flag is not, no executable can be, and hardening-check is told so.
printf 'int main(void) { return 0; }\n' >"$work/bare.c"
# marked FLAG NOTE: a bare program built with FLAG carries the NOTE.
marked() {
  cc "$1" "$work/bare.c" -o "$work/bare" && readelf -n "$work/bare" | grep -q "$2"
}
skips=()
options=$(hardening-check --help 2>&1 || true)
x86=0 arm=0
case $(dpkg --print-architecture) in
  amd64) marked -fcf-protection 'x86 feature: IBT, SHSTK' && x86=1 ;;
  arm64) marked -mbranch-protection=standard 'AArch64 feature: BTI, PAC' && arm=1 ;;
esac
[ "$x86" = 1 ] || skips+=(--nocfprotection)
if [ "$arm" = 0 ] && grep -q -- --nobranchprotection <<<"$options"; then
  skips+=(--nobranchprotection)
fi
[ ${#skips[@]} -eq 0 ] || say "not looked for, as this architecture or C library cannot have it: ${skips[*]}"
mkdir -p "$work/unpacked"
checked=0
for deb in $debs; do
  dir=$work/unpacked/$(basename "$deb" .deb)
  dpkg-deb -x "$work/a/$deb" "$dir"
  while read -r f; do
    if file -b "$f" | grep -q '^ELF.*executable'; then
      hardening-check "${skips[@]}" "$f" >&2 || fail "hardening-check: ${f#"$dir"}"
      checked=$((checked + 1))
    fi
  done < <(find "$dir" -type f -perm -u+x)
done
[ "$checked" -ge 2 ] || fail "hardening-check found only $checked executables"
step "hardening-check: $checked executables pass"

# --- 5. What the packages hold. ---------------------------------------------
run check-deb.log bash "$here/check_deb.sh" "$work/a" "$a/obj-$(dpkg-architecture -qDEB_HOST_GNU_TYPE)"
sed 's/^/  /' "$logs/check-deb.log" >&2
step "contents, AppStream metadata, web site and dependencies checked"

# --- 6. piuparts: install, remove, purge, each in a copy of the bare root. --
for deb in $debs; do
  case $deb in *-dbgsym_*) continue ;; esac
  name=$(dpkg-deb -f "$work/a/$deb" Package)
  with=("$work/a/$deb")
  dbgsym=$(ls "$work"/a/"$name"-dbgsym_*.deb 2>/dev/null || true)
  [ -z "$dbgsym" ] || with+=("$dbgsym")
  run "piuparts-$name.log" piuparts --existing-chroot="$base" --distribution="$suite" \
    --no-upgrade-test --tmpdir="$work" "${with[@]}"
  step "piuparts $name$([ -z "$dbgsym" ] || echo " with $name-dbgsym"): install, remove, purge pass"
done

# --- 7. autopkgtest of the built packages, installed in this root. ----------
status=0
autopkgtest --output-dir="$work/autopkgtest" --summary-file="$work/autopkgtest.summary" \
  "$changes" -- null >"$logs/autopkgtest.log" 2>&1 || status=$?
sed 's/^/  /' "$work/autopkgtest.summary" >&2 || true
[ "$status" -eq 0 ] || { tail -n 40 "$logs/autopkgtest.log" >&2; fail "autopkgtest ended with status $status"; }
for t in terminal window web; do
  grep -qE "^$t +PASS" "$work/autopkgtest.summary" || fail "autopkgtest did not pass its test $t"
done
step "autopkgtest: every test of debian/tests passes"
say "passed in $(($(date +%s) - started)) s"
