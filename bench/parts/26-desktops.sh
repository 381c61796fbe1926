#!/usr/bin/env bash
# The window version's Wayland window under GNOME's and KDE's compositors
# beside its X window, all in one run on the same machine:
#   - mutter nested in a window of a private Xvfb (the window draws its own
#     title bar there), kwin_wayland in one too (KWin draws the frame), each
#     at scale 1 with a D-Bus session bus of its own; the X window on a bare
#     Xvfb;
#   - idle CPU and wake-ups over 10 s in the menu, CPU while the cursor
#     blinks over 10 s in a game, peak memory (VmHWM) and threads.
# A compositor that is not installed is skipped, saying so.
# Needs ROOT and BUILD_DIR (bench/run sets them).
# The figures (x_cpu, mutter_hwm, ...) are set by name, with eval:
# shellcheck disable=SC2154,SC2034
set -euo pipefail
: "${ROOT:?}" "${BUILD_DIR:?}"
exe="$BUILD_DIR/zavro-othello"
if [ ! -x "$exe" ]; then
  echo "desktops: $exe is not built; skipped"
  exit 0
fi
for tool in Xvfb xdotool xwininfo dbus-daemon; do
  if ! command -v "$tool" >/dev/null; then
    echo "desktops: $tool is missing; skipped"
    exit 0
  fi
done
# The first-frame watcher (bench/window/first_frame.cpp) tells when the
# window has drawn.
frame_tool="$BUILD_DIR/bench/zavro-bench-first-frame"
if [ ! -x "$frame_tool" ]; then
  echo "desktops: $frame_tool is not built (configure with -DZAVRO_BENCH=ON, as bench/run does)" >&2
  exit 1
fi

work=$(mktemp -d)
app_pid="" compositor_pid="" bus_pid=""
stop_compositor() {
  local pid
  for pid in "$compositor_pid" "$bus_pid"; do
    [ -n "$pid" ] || continue
    kill "$pid" 2>/dev/null || true
    # KWin, asked to end, may take its time.
    for _ in $(seq 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  compositor_pid="" bus_pid=""
}
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  stop_compositor
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
# shellcheck source=scripts/servers.sh
source "$ROOT/scripts/servers.sh"
# shellcheck source=bench/measure.sh
source "$ROOT/bench/measure.sh"


# start_bus: a D-Bus session bus in a runtime folder of its own.
start_bus() {
  local runtime=$work/run.$1
  mkdir -m 700 "$runtime"
  mkfifo "$work/bus.$1"
  dbus-daemon --session --nofork --nopidfile --address="unix:path=$runtime/bus" --print-address=3 \
    3>"$work/bus.$1" >/dev/null 2>&1 &
  bus_pid=$!
  read -r -t 30 DBUS_SESSION_BUS_ADDRESS <"$work/bus.$1" || { echo "desktops: no D-Bus bus" >&2; exit 1; }
  export DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR=$runtime
}

# measure WHO WIDTH HEIGHT ENV...: the settled figures in the menu, then the
# blink in a game, into WHO_*. (No start-up: a nested compositor's own
# repaints as a client comes cover the window's area in Xvfb's pixels before
# the window has drawn, so the first-frame watcher fired after 3.6 ms under
# mutter, sooner than the program can start.)
measure() {
  local who=$1 width=$2 height=$3
  shift 3
  frame_start "$exe" "$width" "$height" "$@"
  settle "$who"
  if [ "$who" = x ]; then
    xdotool windowfocus --sync "$(xdotool search --onlyvisible --name '^ZAVRO Othello$' | head -1)"
  fi
  xdotool key Return
  sleep 1
  eval "${who}_blink=$(idle_cpu 10)"
  eval "${who}_blink_hwm=$(status_field "$app_pid" VmHWM)"
  stop
}

# ---- X: the program on a bare Xvfb.
start_xvfb "$work" 1280x1024 24 || exit 1
measure x 640 400 env -u WAYLAND_DISPLAY
stop_xvfb

# ---- mutter, nested, its settings from a key file (no key repeat).
mutter_done=""
if command -v mutter >/dev/null; then
  start_xvfb "$work" 1280x1024 24 || exit 1
  start_bus mutter
  mkdir -p "$work/mutter-config/glib-2.0/settings" "$work/home"
  printf '[org/gnome/desktop/peripherals/keyboard]\nrepeat=false\n' >"$work/mutter-config/glib-2.0/settings/keyfile"
  env HOME="$work/home" XDG_CONFIG_HOME="$work/mutter-config" GSETTINGS_BACKEND=keyfile \
    MUTTER_DEBUG_DUMMY_MODE_SPECS=1200x900 \
    mutter --nested --wayland --no-x11 --wayland-display=zavro-bench >"$work/mutter.log" 2>&1 &
  compositor_pid=$!
  wait_output '"mutter": ' "$XDG_RUNTIME_DIR/zavro-bench" 0 0
  measure mutter 640 424 env WAYLAND_DISPLAY=zavro-bench
  mutter_version=$(mutter --version | head -1)
  stop_compositor
  stop_xvfb
  mutter_done=1
fi

# ---- KWin in a window of the Xvfb (a copy: kwin_wayland's file
# capability may keep a container from running it), no key repeat.
kwin_done=""
if command -v kwin_wayland >/dev/null; then
  start_xvfb "$work" 1280x1024 24 || exit 1
  start_bus kwin
  mkdir -p "$work/kwin-config"
  printf '[Keyboard]\nKeyRepeat=nothing\nKeyboardRepeating=2\n' >"$work/kwin-config/kcminputrc"
  cp "$(command -v kwin_wayland)" "$work/kwin_wayland"
  env HOME="$work/home" XDG_CONFIG_HOME="$work/kwin-config" \
    "$work/kwin_wayland" --x11-display "$DISPLAY" --width 1200 --height 900 --scale 1 \
    --socket zavro-bench --no-lockscreen --no-global-shortcuts --no-kactivities >"$work/kwin.log" 2>&1 &
  compositor_pid=$!
  wait_output '"KDE Wayland Compositor' "$XDG_RUNTIME_DIR/zavro-bench" 0 0
  measure kwin 640 400 env WAYLAND_DISPLAY=zavro-bench
  kwin_version=$("$work/kwin_wayland" --version 2>/dev/null | head -1)
  stop_compositor
  stop_xvfb
  kwin_done=1
fi

echo "desktops, X window on Xvfb: peak memory $(mb "$x_hwm")" \
  "in the menu and $(mb "$x_blink_hwm") after 10 s of a game, idle CPU $x_cpu % ($x_wakeups wake-ups)," \
  "blink CPU $x_blink %, threads $x_threads"
for who in mutter kwin; do
  done_var=${who}_done
  if [ -z "${!done_var}" ]; then
    echo "desktops, $who: not installed; skipped"
    continue
  fi
  version_var=${who}_version
  hwm=${who}_hwm blink_hwm=${who}_blink_hwm
  cpu=${who}_cpu wakeups=${who}_wakeups blink=${who}_blink threads=${who}_threads
  echo "desktops, Wayland under ${!version_var}:" \
    "peak memory $(mb "${!hwm}") in the menu ($(ratio "${!hwm}" "$x_hwm")) and $(mb "${!blink_hwm}")" \
    "after 10 s of a game ($(ratio "${!blink_hwm}" "$x_blink_hwm")), idle CPU ${!cpu} % (${!wakeups} wake-ups)," \
    "blink CPU ${!blink} % ($(ratio "${!blink}" "$x_blink") of X), threads ${!threads}"
done
