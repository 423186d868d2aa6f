#!/usr/bin/env bash
# The installed sample game as a desktop sees it, under an X server (run by xvfb-run)
# with a window manager (openbox) and a session bus of its own. The build is installed
# into a scratch folder and its desktop entry's launcher started:
#  1. the window's class (WM_CLASS) is the entry's StartupWMClass, and its icon
#     (_NET_WM_ICON) comes at every size from 16 to 256 pixels;
#  2. the screen saver starts while the game waits for its reader, not while auto mode
#     turns the pages; the hold reaches the desktop's inhibitor (org.freedesktop.
#     ScreenSaver on the session bus) with the game's title and the reason;
#  3. starting the game again while it runs exits 0, says on standard error that it is
#     already running, and brings the minimised window back;
#  4. the quit question is a dialog of the game window with the game's class; Return
#     answers Yes and the game ends with 0.
# Skipped (exit 77) without openbox or dbus.
#
# usage: desktop.sh BUILD_DIR WM_DELETE
set -uo pipefail
export LC_ALL=C.UTF-8

build=$1 wm_delete=$2
timeout_s=20
fail() { echo "desktop: FAIL: $*" >&2; exit 1; }
note() { echo "desktop: $*"; }
for need in openbox dbus-daemon dbus-monitor; do
    command -v "$need" >/dev/null || { echo "desktop: skipped: no $need"; exit 77; }
done
source "$(dirname "$0")/x11_lib.sh"

work=$(mktemp -d)
chmod 700 "$work"
export XDG_RUNTIME_DIR=$work XDG_DATA_HOME=$work/data SDL_AUDIODRIVER=dummy
pid= bus_pid= monitor_pid=
finish() {
    cleanup
    for p in $monitor_pid $bus_pid; do kill "$p" 2>/dev/null; done
}
trap finish EXIT
start_wm || fail "the window manager did not start"

DESTDIR=$work/root cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; fail "cmake --install failed"; }
entry=$work/root/usr/share/applications/org.velmira.Velmira.desktop
class=$(sed -n 's/^StartupWMClass=//p' "$entry")
launcher=$work/root$(sed -n 's/^Exec=//p' "$entry")
[ -n "$class" ] && [ -x "$launcher" ] || fail "the entry names no class or launcher: $(cat "$entry")"
title=$(printf '\xe9\xbb\x84\xe6\x98\x8f\xe3\x81\xae\xe7\x81\xaf\xe5\x8f\xb0\xe5\xae\x88') # 黄昏の灯台守

# A session bus of its own, watched for what the game asks of the screen saver (nobody
# owns the name here, so the hold also falls back to the X server's screen saver).
bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 --nopidfile) ||
    fail "no session bus"
export DBUS_SESSION_BUS_ADDRESS=${bus%%$'\n'*}
bus_pid=${bus##*$'\n'}
dbus-monitor "interface='org.freedesktop.ScreenSaver'" >"$work/bus.log" 2>&1 &
monitor_pid=$!

# The X server's screen saver through the MIT-SCREEN-SAVER extension: "set SECONDS"
# arms it, "state" says off, on or disabled, "idle" the milliseconds since the server last
# had input or a reset of the saver (what a hold of it does).
saver() {
    python3 - "$@" <<'PY'
import ctypes, sys
x11 = ctypes.CDLL("libX11.so.6")
xss = ctypes.CDLL("libXss.so.1")
class Info(ctypes.Structure):
    _fields_ = [("window", ctypes.c_ulong), ("state", ctypes.c_int), ("kind", ctypes.c_int),
                ("til_or_since", ctypes.c_ulong), ("idle", ctypes.c_ulong),
                ("event_mask", ctypes.c_ulong)]
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xss.XScreenSaverAllocInfo.restype = ctypes.POINTER(Info)
d = x11.XOpenDisplay(None)
if sys.argv[1] == "set":
    x11.XSetScreenSaver(ctypes.c_void_p(d), int(sys.argv[2]), 0, 1, 1)
else:
    info = xss.XScreenSaverAllocInfo()
    xss.XScreenSaverQueryInfo(ctypes.c_void_p(d), x11.XDefaultRootWindow(d), info)
    if sys.argv[1] == "idle":
        print(info.contents.idle)
    else:
        print({0: "off", 1: "on", 3: "disabled"}.get(info.contents.state, "?"))
x11.XCloseDisplay(ctypes.c_void_p(d))
PY
}
saver_is() { [ "$(saver state)" = "$1" ]; }
idle_for() { [ "$(saver idle)" -ge "$1" ]; }

"$launcher" >"$work/first.out" 2>&1 &
pid=$!

# 1. Class and icons.
await main_window || { cat "$work/first.out" >&2; fail "no window appeared"; }
wm_class=$(xprop -id "$window" WM_CLASS)
[ "$wm_class" = "WM_CLASS(STRING) = \"$class\", \"$class\"" ] ||
    fail "the window's class is $wm_class, the entry's $class"
sizes=$(xprop -len 100000000 -id "$window" _NET_WM_ICON | sed -n 's/.*Icon (\([0-9]*\) x \([0-9]*\)).*/\1x\2/p' | tr '\n' ' ')
[ "$sizes" = "16x16 24x24 32x32 48x48 64x64 128x128 256x256 " ] || fail "the window's icons: $sizes"
note "WM_CLASS $class as the entry's StartupWMClass; icons $sizes"

# 2. The screen saver: it starts over the waiting page; auto mode holds it off.
saver set 3
await saver_is on || fail "the screen saver did not start over a waiting page ($(saver state))"
xdotool windowactivate --sync "$window" && xdotool key --window "$window" shift+Down ||
    fail "cannot switch auto mode on"
asked() { grep -q '"Reading in auto mode"' "$work/bus.log" && grep -qF "\"$title\"" "$work/bus.log"; }
await asked || fail "the inhibitor was not asked with the title and the reason: $(cat "$work/bus.log")"
# A second longer than the screen saver's time since the last input (the key) or reset:
# still off.
await idle_for 4000 || fail "the X server's idle time stays under 4 s ($(saver idle) ms)"
saver_is off || fail "the screen saver started in auto mode"
# The first key after auto mode only ends it.
xdotool key --window "$window" Return || fail "cannot leave auto mode"
await saver_is on || fail "the screen saver did not start after auto mode ended"
saver set 0
note "screen saver: on over a waiting page, held off in auto mode (\"$title\", \"Reading in auto mode\")"

# 3. A second start while it runs, with the window minimised.
xdotool windowminimize --sync "$window" || fail "cannot minimise the window"
"$launcher" >"$work/second.out" 2>&1
rc=$?
[ $rc = 0 ] || fail "the second start exited with $rc"
grep -qF "$title is already running" "$work/second.out" ||
    fail "the second start said: $(cat "$work/second.out")"
viewable() { xwininfo -id "$window" | grep -q "Map State: IsViewable"; }
await viewable || fail "the first window did not come back"
note "second start: $(cat "$work/second.out")"

# 4. The quit question.
"$wm_delete" "$window" || fail "cannot send the close request"
await other_window || fail "no quit question"
why=$(dialog_differs "$class")
[ -z "$why" ] || fail "the question is no dialog of the game: $why"
xdotool windowfocus --sync "$dialog" && xdotool key Return || fail "cannot answer"
await bash -c "! kill -0 $pid 2>/dev/null" || fail "the game did not end after Yes"
wait "$pid"
rc=$?
pid=
[ $rc = 0 ] || fail "the game exited with $rc"
echo "desktop: passed"
