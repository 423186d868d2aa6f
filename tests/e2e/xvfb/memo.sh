#!/usr/bin/env bash
# The memo's edit field in the real window, under an X server (run by xvfb-run) with a
# window manager (openbox; the test is skipped without it). The probe runs a game of
# 800 x 600 and opens the field holding "old" over its first page; the keyboard, driven
# by xdotool, types into it through SDL's text input:
#  1. the field is drawn at (148, 522) in its background colour, white text in it;
#  2. typed ASCII and a Backspace edit it, Return confirms: "memo: old log 7".
#
# usage: memo.sh PROBE VELMIRA_TOOL
set -uo pipefail
export LC_ALL=C.UTF-8

probe=$1 tool=$2
timeout_s=20
fail() { echo "memo: FAIL: $*" >&2; exit 1; }

source "$(dirname "$0")/x11_lib.sh"
start_screenshot_test memo

# A game whose first page waits.
src=$work/src
mkdir -p "$src/config" "$src/script" "$work/game/data"
printf '[System.Info]\r\nTitle=Memo\r\n[.Setting]\r\nScreenWidth=800\r\nScreenHeight=600\r\nProductID=velmira.test.memo\r\n' \
    >"$src/config/system.txt"
printf 'system.txt\r\n' >"$src/config/config.txt"
printf 'page\r\n\r\n.wait 20000\r\n' >"$src/script/start.txt"
"$tool" pack "$work/game/data/system.dat" --revision 1 "$src" >/dev/null || fail "cannot pack the game"

said() { grep -q "^$1\$" "$work/out"; }
"$probe" "$work/game" "$work/save" >"$work/out" 2> >(tee "$work/err" >&2) &
pid=$!
await main_window || fail "no window appeared"
await said editing || { cat "$work/out" >&2; fail "the field did not open"; }
xdotool windowactivate --sync "$window" || fail "cannot activate the window"

read -r ox oy _ _ <<<"$(geometry)"
xdotool type --delay 40 " log 77" && xdotool key BackSpace || fail "cannot type"
# Right of the text the field's background; the first letter's stem is white.
field_shown() {
    got=$(pixels "$((ox + 148 + 600)),$((oy + 530))")
    [ "$got" = "10.0.109" ] || return 1
    for x in $(seq 148 160); do
        [ "$(pixels "$((ox + x)),$((oy + 532))")" = "255.255.255" ] && return 0
    done
    return 1
}
await field_shown || fail "no field at (148, 522) with white text (right of it: $got)"
xdotool key Return || fail "cannot press Return"
await said "memo: .*" || fail "the field did not close"
said "memo: old log 7" || fail "$(tail -1 "$work/out"), expected memo: old log 7"
wait "$pid"
pid=
echo "memo: typed, edited and confirmed in the real window"
