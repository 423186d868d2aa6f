#!/usr/bin/env bash
# The game on a Wayland desktop: a nested Weston (its X11 back end drawing into the X
# server xvfb-run started) with Xwayland, where SDL draws the game through Xwayland, and
# a Wayland display GTK could take. On a tiny game of 160 x 120 shown at scale 3 (red
# left, blue right) that waits on a page:
#  1. a right click opens the game's menu over the game window (GTK on Xwayland too, not
#     on Wayland beside it);
#  2. its "終了(&X)" asks the quit question as a dialog of the game window (a transient
#     for it on the same display, with the game's window class);
#  3. Return answers Yes and the game ends with 0.
# Skipped (exit 77) without weston, Xwayland or xwd.
#
# usage: wayland.sh VELMIRA VELMIRA_TOOL
set -uo pipefail
export LC_ALL=C.UTF-8

velmira=$1 tool=$2
timeout_s=20
fail() { echo "wayland: FAIL: $*" >&2; exit 1; }
note() { echo "wayland: $*"; }
for need in weston Xwayland xwd; do
    command -v "$need" >/dev/null || { echo "wayland: skipped: no $need"; exit 77; }
done
source "$(dirname "$0")/tiny_game.sh"
source "$(dirname "$0")/x11_lib.sh"

work=$(mktemp -d)
chmod 700 "$work"
export XDG_RUNTIME_DIR=$work
pid= weston_pid=
outer=$DISPLAY
finish() {
    cleanup
    [ -z "$weston_pid" ] || { kill "$weston_pid" 2>/dev/null; wait "$weston_pid" 2>/dev/null; }
}
trap finish EXIT
product=velmira.test.wayland
make_tiny_game "$work/game" "Wayland" "$product" 160 120 \
    $'.fade 0\r\n.img 0 splash.png\r\nwaiting\r\n.wait 100000\r\n' ||
    fail "cannot pack the game"

# Weston fills the outer screen's top left corner with its output; its Xwayland answers
# on the display its log names once it listens.
weston --backend=x11-backend.so --use-pixman --xwayland --socket=wayland-velmira \
    --width=1024 --height=768 --idle-time=0 >"$work/weston.log" 2>&1 &
weston_pid=$!
listening() { grep -q "xserver listening on display" "$work/weston.log"; }
await listening || { cat "$work/weston.log" >&2; fail "weston did not start with Xwayland"; }
xwayland=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$work/weston.log" | head -1)
note "weston with Xwayland on $xwayland"

# The game is an X client of Xwayland; Wayland is there for whoever takes it (GTK would).
WAYLAND_DISPLAY=wayland-velmira DISPLAY=$xwayland SDL_AUDIODRIVER=dummy \
    "$velmira" --scale 3 --save-dir "$work/save" "$work/game" >"$work/out" 2>&1 &
pid=$!
in_xwayland() { DISPLAY=$xwayland "$@"; }
await in_xwayland main_window || { cat "$work/out" >&2; fail "no game window on Xwayland"; }
# Xwayland's root is Weston's desktop, whose output lies at the outer screen's corner. The
# window moves once Weston has framed it: where it is is asked again until the game shows.
gx= gy=
game_shown() {
    read -r gx gy gw gh <<<"$(DISPLAY=$xwayland geometry)"
    [ "$gw $gh" = "480 360" ] &&
        expect_pixels "red blue" "$((gx + 100)),$((gy + 100))" "$((gx + 380)),$((gy + 100))"
}
await game_shown || fail "the game is not on the screen at $gx,$gy ($gw x $gh): ${got:-}"
note "game window at $gx,$gy, $gw x $gh"

# 1. The menu opens where the right click was, on the game's display. (The input goes in
#    through Xwayland's XTEST: Weston 10's X11 back end loses the pointer while an
#    Xwayland client holds a grab, and leaves override-redirect windows such as menus
#    unpainted until the pointer moves, which a test cannot rely on.)
# The middle of frame pixel (33, 20), where the menu opens for a click anywhere on it.
mx=$((gx + 3 * 33 + 1)) my=$((gy + 3 * 20 + 1))
in_xwayland xdotool mousemove "$mx" "$my" click 3 || fail "cannot right-click"
menu=
menu_open() {
    local id
    for id in $(DISPLAY=$xwayland xwininfo -root -children | awk '/^ +0x/ {print $1}'); do
        DISPLAY=$xwayland xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null |
            grep -q _NET_WM_WINDOW_TYPE_POPUP_MENU || continue
        DISPLAY=$xwayland xwininfo -id "$id" 2>/dev/null | grep -q "Map State: IsViewable" || continue
        menu=$id
        return 0
    done
    return 1
}
await menu_open || fail "no menu on $xwayland after the right click"
read -r menu_x menu_y _ _ <<<"$(window=$menu DISPLAY=$xwayland geometry)"
[ "$menu_x,$menu_y" = "$mx,$my" ] || fail "the menu is at $menu_x,$menu_y, not at the click $mx,$my"
note "the right click opened the menu at $mx,$my"

# 2. Its quit item asks the question, as a dialog of the game window, which Weston shows.
in_xwayland xdotool key x || fail "cannot press x"
await in_xwayland other_window || fail "no quit question after the menu's quit"
why=$(in_xwayland dialog_differs "$product")
[ -z "$why" ] || fail "the question is no dialog of the game: $why"
read -r dx dy dw dh <<<"$(window=$dialog DISPLAY=$xwayland geometry)"
question_shown() {
    got=$(pixels "$((dx + dw / 2)),$((dy + dh / 2))")
    [ "$got" != red ] && [ "$got" != blue ]
}
await question_shown || fail "Weston does not show the question over the game ($got)"
if [ -n "${WAYLAND_SHOTS:-}" ]; then SHOT="$WAYLAND_SHOTS/question.png" pixels >/dev/null; fi
note "the quit question is a dialog of the game window"

# 3. Yes.
in_xwayland xdotool key Return || fail "cannot press Return"
await bash -c "! kill -0 $pid 2>/dev/null" || fail "the game did not end after Yes"
wait "$pid"
rc=$?
pid=
[ $rc = 0 ] || fail "the game exited with $rc"
echo "wayland: passed"
