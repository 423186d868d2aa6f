#!/usr/bin/env bash
# The save and load screens in the real window, as a player reaches them, under an X
# server (run by xvfb-run) with a window manager (openbox; skipped without it). A game of
# two pages, with the sample game's save/load pictures:
#  1. on page one the right-click menu's "save" (its mnemonic s) opens the save screen;
#     a click on slot 5 and on OK saves there;
#  2. a click on the memo line opens the field; typed text and Return write the memo
#     into slot 5's header (velmira-tool save-info shows it);
#  3. Esc leaves the screen; on page two a quick save (Insert) holds page two;
#  4. End opens the load screen; slot 5 and OK load it, and a quick save made then holds
#     the script position of slot 5 (page one) again.
#
# usage: save_screen.sh VELMIRA VELMIRA_TOOL ART_DIR
#   ART_DIR: the folder holding the sample game's sys_save_*.png and sys_load_*.png.
set -uo pipefail
export LC_ALL=C.UTF-8

velmira=$1 tool=$2 art=$3
timeout_s=20
fail() {
    echo "save_screen: FAIL: $*" >&2
    [ -f "$work/trace" ] && tail -n 20 "$work/trace" >&2
    exit 1
}
note() { echo "save_screen: $*"; }

source "$(dirname "$0")/x11_lib.sh"
start_screenshot_test save_screen

src=$work/src
mkdir -p "$src/config" "$src/script" "$src/img" "$work/game/data"
printf '[System.Info]\r\nTitle=Slots\r\n[.Setting]\r\nScreenWidth=800\r\nScreenHeight=600\r\nProductID=velmira.test.slots\r\n' \
    >"$src/config/system.txt"
printf 'system.txt\r\n' >"$src/config/config.txt"
printf 'one\r\n\r\ntwo\r\n\r\n.wait 60000\r\n' >"$src/script/start.txt"
cp "$art"/sys_save_*.png "$art"/sys_load_*.png "$src/img/" || fail "no save/load pictures in $art"
"$tool" pack "$work/game/data/system.dat" --revision 1 "$src" >/dev/null || fail "cannot pack the game"

"$velmira" --trace --save-dir "$work/save" "$work/game" 2>"$work/trace" &
pid=$!
await main_window || fail "no window appeared"
xdotool windowactivate --sync "$window" || fail "cannot activate the window"
read -r ox oy _ _ <<<"$(geometry)"

# click X Y [BUTTON]: a click at a point of the game's 800 x 600 picture.
click() {
    xdotool mousemove --sync "$((ox + $1))" "$((oy + $2))" click "${3:-1}" || fail "cannot click"
}
slot() { echo "$work/save/savedata.$(printf %03d "$1")"; }
has_file() { [ -s "$1" ]; }
# The script position a slot file holds (its Data_Script section, as save-info shows it).
position() {
    "$tool" save-info "$1" 2>/dev/null | awk '/^\[Data_Script\]/ { on = 1; next } /^\[Data_/ { on = 0 } on'
}
memo_is() { "$tool" save-info "$(slot 5)" 2>/dev/null | grep -q "memo.*$1"; }
cell5() { click $((34 + 126 * 5 + 52)) $((94 + 39)); }
ok() { click 445 560; }

await page_out || fail "page one did not come out"
# 1. The menu's "save", slot 5, OK.
click 400 300 3
await bash -c "xdotool search --onlyvisible --pid $pid 2>/dev/null | grep -vxq $window" ||
    fail "no menu opened"
mark_trace
xdotool key s || fail "cannot choose the menu's save"
await reported "screen save opened" || fail "the menu's save opened no save screen"
cell5
ok
await reported "saved slot 5" || fail "OK on slot 5 saved nothing"
has_file "$(slot 5)" || fail "slot 5 was reported saved, but its file is empty"
note "saved slot 5 from the menu's save screen"

# 2. The memo, typed once its field is open (the screen changes as it opens).
memo_line() { xwd -root -silent | md5sum; }
before=$(memo_line)
click 400 530
field_open() { [ "$(memo_line)" != "$before" ]; }
await field_open || fail "a click on the memo line opened no field"
xdotool type --delay 40 "evening" && xdotool key Return || fail "cannot type"
await memo_is evening || fail "the memo is not in slot 5: $("$tool" save-info "$(slot 5)" | head -8)"
note "typed the memo: $("$tool" save-info "$(slot 5)" | grep -m1 memo)"

# 3. Back to the game, page two, a quick save there.
mark_trace
xdotool key Escape || fail "cannot leave the screen"
await reported "screen closed" || fail "Escape did not leave the save screen"
mark_trace
click 400 300
await reported 'message "two"' || fail "a click did not turn to page two"
await page_out || fail "page two did not come out"
mark_trace
xdotool key Insert || fail "cannot quick save"
await reported "saved slot 0" || fail "no quick save on page two"
has_file "$(slot 0)" || fail "the quick save was reported, but its file is empty"
[ "$(position "$(slot 0)")" != "$(position "$(slot 5)")" ] ||
    fail "page two's quick save holds the position of slot 5"

# 4. The load screen, slot 5, OK; a quick save proves where the game is.
rm -f "$(slot 0)"
mark_trace
xdotool key End || fail "cannot open the load screen"
await reported "screen load opened" || fail "End opened no load screen"
cell5
ok
await reported "loaded slot 5" || fail "OK on slot 5 loaded nothing"
# The loaded page comes out again first: a key pressed before it is back can go unheard.
await reported 'message "one"' || fail "page one did not come back"
await page_out || fail "page one did not come out"
mark_trace
xdotool key Insert || fail "cannot quick save"
await reported "saved slot 0" || fail "no quick save after loading"
has_file "$(slot 0)" || fail "the quick save was reported, but its file is empty"
[ "$(position "$(slot 0)")" = "$(position "$(slot 5)")" ] ||
    fail "after loading slot 5 the game is elsewhere: $(position "$(slot 0)")"
note "loaded slot 5 from the load screen: the game is back on page one"
echo "save_screen: passed"
