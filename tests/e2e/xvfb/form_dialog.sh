#!/usr/bin/env bash
# The form dialog over the real window, under an X server (run by xvfb-run) with a window
# manager (openbox; the test is skipped without it). The probe opens a small form of
# every kind of control over its game window and prints what the handler heard:
#  1. ok: the dialog is titled from the form, about 629 x 453 and not resizable; the keys move
#     the first scale, choose a radio, untick a check box (the handler disables the
#     volume's scale: Tab skips it), press a button (the handler's new caption shown),
#     and OK confirms; a tick came meanwhile;
#  2. the cancel button, Esc, the numeric pad's "+" and the dialog's close button cancel;
#  3. SIGTERM ends the dialog as quit; the game window's close button too, and the engine
#     still gets its close request afterwards.
# With FORM_SHOTS set to a folder, a PNG screenshot of each page is left there.
#
# usage: form_dialog.sh PROBE WM_DELETE
set -uo pipefail
export LC_ALL=C.UTF-8

probe=$1 wm_delete=$2
timeout_s=20
fail() { echo "form_dialog: FAIL: $*" >&2; exit 1; }
note() { echo "form_dialog: $*"; }

source "$(dirname "$0")/x11_lib.sh"
start_screenshot_test form_dialog

said() { grep -q "^$1\$" "$work/out"; }

# open NAME: starts the probe and waits for its dialog to be shown and focused.
open() {
    "$probe" >"$work/out" 2> >(tee "$work/err" >&2) &
    pid=$!
    await main_window || fail "$1: no game window appeared"
    await said ready || { cat "$work/out" "$work/err" >&2; fail "$1: the probe did not get ready"; }
    await find_dialog || fail "$1: no dialog appeared"
    await dialog_focused || fail "$1: the dialog did not get the focus"
}

# keys NAME KEY...: presses the keys one after another in the dialog.
keys() {
    local name=$1
    shift
    for key in "$@"; do
        xdotool key --clearmodifiers "$key" || fail "$name: cannot press $key"
    done
}

# closed NAME RESULT: waits for the probe's end and checks how the dialog ended.
closed() {
    await said "result [a-z]*" || fail "$1: the dialog did not close"
    said "result $2" || fail "$1: $(grep '^result' "$work/out"), expected result $2"
    wait "$pid"
    pid=
}

# shot FILE: a screenshot as a PNG.
shot() {
    SHOT=$1 pixels >/dev/null || fail "no screenshot"
}

# 0. Screenshots of the pages as they open (the tabs reached with shift+Tab from the
#    first control, and Right).
if [ -n "${FORM_SHOTS:-}" ]; then
    open shots
    shot "$FORM_SHOTS/basic.png"
    keys shots shift+Tab Right
    shot "$FORM_SHOTS/input.png"
    keys shots Right
    shot "$FORM_SHOTS/version.png"
    keys shots Escape
    closed shots cancel
fi

# 1. Keys through the controls, then OK.
open ok
read -r _ _ w h <<<"$(window=$dialog geometry)"
# The notebook's size and the button row: about 629 x 453, the desktop's font deciding.
[ "$w" -ge 600 ] && [ "$w" -le 680 ] && [ "$h" -ge 430 ] && [ "$h" -le 520 ] ||
    fail "ok: the dialog is $w x $h, expected about 629 x 453"
xprop -id "$dialog" WM_NORMAL_HINTS | grep -q "program specified minimum size: $w by $h" &&
    xprop -id "$dialog" WM_NORMAL_HINTS | grep -q "program specified maximum size: $w by $h" ||
    fail "ok: the dialog can be resized"
keys ok Right Tab Right Tab space Tab space
await said "pressed bgmPlay" || fail "ok: the button was not pressed ($(cat "$work/out"))"
await said tick || fail "ok: no tick within ${timeout_s}s"
[ -z "${FORM_SHOTS:-}" ] || shot "$FORM_SHOTS/basic_changed.png"
# From the last control of the page the focus goes on to OK.
keys ok Tab Return
closed ok ok
want="changed speed 3
changed font 1
changed bgmOn 0
pressed bgmPlay
result ok
value speed 3
value font 1
value bgmOn 0
value bgmVolume 80
caption bgmPlay 停止
value buttonActions[4] 12
value buttonActions[15] 0
caption copy バージョン情報をコピー
value buttonActions[20] 0"
got=$(grep -v '^ready$\|^tick$' "$work/out")
[ "$got" = "$want" ] || fail "ok: the handler heard
$got
expected
$want"
note "ok: keys reported, refreshed and confirmed"

# 2. The ways to cancel; nothing the player did not do is reported.
cancel_by() {
    local name=$1
    shift
    open "$name"
    "$@"
    closed "$name" cancel
    [ "$(grep -c '^changed\|^pressed' "$work/out")" = 0 ] ||
        fail "$name: $(grep '^changed\|^pressed' "$work/out")"
    note "$name: cancelled"
}
# The cancel button, the last at the bottom right, clicked.
cancel_button() {
    local x y w h
    read -r x y w h <<<"$(window=$dialog geometry)"
    xdotool mousemove $((x + w - 40)) $((y + h - 20)) click 1 || fail "cancel_button: no click"
}
cancel_by cancel_button cancel_button
cancel_by escape keys escape Escape
cancel_by keypad_plus keys keypad_plus KP_Add
close_button() { "$wm_delete" "$dialog" || fail "close_button: cannot close the dialog"; }
cancel_by close_button close_button

# 3. Quit requests.
open sigterm
kill -TERM "$pid"
closed sigterm quit
note "sigterm: quit"

open game_close
"$wm_delete" "$window" || fail "game_close: cannot close the game window"
closed game_close quit
said "close request" || fail "game_close: the engine did not get the close request"
note "game_close: quit, the close request kept"
echo "form_dialog: passed"
