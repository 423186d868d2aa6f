#!/usr/bin/env bash
# The real window without its GTK module, under an X server without a window manager (run
# by xvfb-run): the program is copied alone into a folder of its own, so that it finds no
# velmira-gtk.so, on a tiny game whose page waits. Then
#  1. the trace says once why the GTK pieces are missing;
#  2. Esc (the settings dialog) and a right click (the popup menu) show no window, the
#     trace says the settings dialog is not shown, and the game goes on;
#  3. the close button brings up the quit question as SDL's own message box; Return (yes,
#     its default) ends the game with exit code 0.
#
# usage: without_gtk.sh VELMIRA WM_DELETE VELMIRA_TOOL
set -uo pipefail
export LC_ALL=C.UTF-8 SDL_AUDIODRIVER=dummy

timeout_s=20
fail() { echo "without_gtk: FAIL: $*" >&2; [ -f "$work/trace" ] && tail -20 "$work/trace" >&2; exit 1; }
note() { echo "without_gtk: $*"; }

source "$(dirname "$0")/x11_lib.sh"
source "$(dirname "$0")/tiny_game.sh"
work=$(mktemp -d)
chmod 700 "$work"
export XDG_RUNTIME_DIR=$work
pid=
trap cleanup EXIT

mkdir "$work/bin"
cp "$1" "$work/bin/velmira"
velmira=$work/bin/velmira wm_delete=$2 tool=$3
make_tiny_game "$work/game" "NoGtk" "velmira.test.nogtk" 320 240 $'one\r\n\r\n.wait 60000\r\n' ||
    fail "cannot pack the game"

"$velmira" --trace --save-dir "$work/save" "$work/game" 2>"$work/trace" &
pid=$!
running() { kill -0 "$pid" 2>/dev/null; }
await main_window || fail "no window appeared"
xdotool windowfocus --sync "$window" || fail "cannot focus the window"
said() { grep -c "$1" "$work/trace"; }

# 1. Said once (the settings dialog is prepared while the page waits).
await grep -q 'velmira-gtk.so' "$work/trace" || fail "the trace does not say why there is no GTK"
[ "$(said 'dialogs, menu and tray icon: velmira-gtk.so is not installed')" = 1 ] ||
    fail "the trace does not say once that velmira-gtk.so is missing"
note "$(grep -m1 'velmira-gtk.so' "$work/trace")"

# 2. No settings dialog, no menu; the game goes on.
other_windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -vx "$window"; }
xdotool key --window "$window" Escape || fail "cannot press Esc"
await grep -q "the settings dialog: this platform shows no dialogs" "$work/trace" ||
    fail "Esc: the trace does not say the settings dialog is not shown"
xdotool mousemove --window "$window" 100 100 click 3 || fail "cannot right-click"
sleep 1 # time for a window that should not come
[ -z "$(other_windows)" ] || fail "a window opened without GTK"
running || fail "the game ended"
[ "$(said 'velmira-gtk.so')" = 1 ] || fail "the missing module was said more than once"
note "no dialog, no menu; still running"

# 3. The quit question in SDL's message box.
"$wm_delete" "$window" || fail "cannot send the close request"
# SDL's message box names no process (_NET_WM_PID) and xdotool does not find it by name: it
# is the other top-level window captioned with the title.
question() {
    dialog=$(xwininfo -root -children 2>/dev/null |
        awk -v main="$(printf '0x%x' "$window")" '$2 == "\"NoGtk\":" && $1 != main { print $1; exit }')
    [ -n "$dialog" ]
}
await question || fail "no quit question after the close request"
xdotool windowfocus --sync "$dialog" && xdotool key Return || fail "cannot answer the question"
await bash -c "! kill -0 $pid 2>/dev/null" || fail "the game did not end after Yes"
wait "$pid"
rc=$?
pid=
[ $rc -eq 0 ] || fail "the game exited with $rc"
note "the quit question answered yes: exited with 0"
echo "without_gtk: passed"
