#!/usr/bin/env bash
# The settings dialog in the real window, as a player uses it, under an X server (run by
# xvfb-run) with a window manager (openbox; skipped without it). A game of one page:
#  1. Esc opens the dialog over the game window; Right moves the unread text speed (the
#     first control) from 2 to 3, six Tabs reach the BGM volume and Right moves it from
#     50 to 51; Return confirms (OK is the default button). "velmira.cfg" holds the two,
#     the space bar's action 4 (its default 2 is not in its list, so the list shows, and
#     OK stores, the first entry) and the rest as it was;
#  2. Esc opens it again; the same keys, then Esc cancels: the file is byte for byte
#     what it was, and the game goes on;
#  3. a third Esc opens it on the saved values (not the cancelled ones), the focus on the
#     first control: Right and Return store unread text speed 4 and keep BGM volume 51.
# With SETTINGS_SHOTS set to a folder, a PNG screenshot of the open dialog is left there.
#
# usage: settings.sh VELMIRA VELMIRA_TOOL PREFS_PROBE
set -uo pipefail
export LC_ALL=C.UTF-8
# A sound output without a sound card, so that the sound group is there to be used.
export SDL_AUDIODRIVER=dummy

velmira=$1 tool=$2 prefs=$3
timeout_s=20
fail() {
    echo "settings: FAIL: $*" >&2
    [ -f "$work/trace" ] && tail -n 20 "$work/trace" >&2
    exit 1
}
note() { echo "settings: $*"; }

source "$(dirname "$0")/tiny_game.sh"
source "$(dirname "$0")/x11_lib.sh"
start_screenshot_test settings

make_tiny_game "$work/game" "Settings" "velmira.test.settings" 800 600 \
    $'one\r\n\r\n.wait 60000\r\n' || fail "cannot pack the game"
cfg=$work/save/velmira.cfg

"$velmira" --trace --save-dir "$work/save" "$work/game" 2>"$work/trace" &
pid=$!
await main_window || fail "no window appeared"
xdotool windowactivate --sync "$window" || fail "cannot activate the window"
await page_out || fail "the page did not come out"

no_dialog() { ! find_dialog; }
keys() {
    for key in "$@"; do
        xdotool key --clearmodifiers "$key" || fail "cannot press $key"
    done
}
open_dialog() {
    xdotool windowactivate --sync "$window" >/dev/null 2>&1
    keys Escape
    await find_dialog || fail "$1: Esc opened no dialog"
    await dialog_focused || fail "$1: the dialog did not get the focus"
}
# The preference NAME as the file holds it.
pref() { "$prefs" "$work/save" | awk -v n="$1" '$1 == n { print $2 }'; }
has_cfg() { [ -s "$cfg" ]; }

# 1. Text speed and BGM volume, OK.
open_dialog ok
[ -z "${SETTINGS_SHOTS:-}" ] || SHOT="$SETTINGS_SHOTS/settings.png" pixels >/dev/null
keys Right Tab Tab Tab Tab Tab Tab Right Return
await no_dialog || fail "ok: the dialog did not close"
await has_cfg || fail "ok: no velmira.cfg was written"
for want in "textSpeedUnread 3" "bgmVolume 51" "buttonActions[4] 4" "textSpeedRead 2" \
    "autoSpeed 5" "voiceVolume 50" "bgmOn 1"; do
    got=$(pref "${want% *}")
    [ "$got" = "${want#* }" ] || fail "ok: ${want% *} is $got in velmira.cfg, expected ${want#* }"
done
note "ok: unread text speed 3, BGM volume 51 and the space bar's 4 saved"

# 2. The same changes, cancelled with Esc. (A file written late with them would fail 3.)
cp "$cfg" "$work/before.cfg"
open_dialog cancel
keys Right Tab Tab Tab Tab Tab Tab Right Escape
await no_dialog || fail "cancel: the dialog did not close"
cmp -s "$cfg" "$work/before.cfg" || fail "cancel: velmira.cfg changed"
kill -0 "$pid" 2>/dev/null || fail "cancel: the game ended"
note "cancel: velmira.cfg unchanged, the game goes on"

# 3. Once more (the window kept from before): it shows what was saved, not what was
# cancelled, with the focus on the first control again.
open_dialog again
keys Right Return
await no_dialog || fail "again: the dialog did not close"
speed_saved() { [ "$(pref textSpeedUnread)" = 4 ]; }
timeout_s=2 await speed_saved
for want in "textSpeedUnread 4" "bgmVolume 51"; do
    got=$(pref "${want% *}")
    [ "$got" = "${want#* }" ] || fail "again: ${want% *} is $got in velmira.cfg, expected ${want#* }"
done
note "again: opened on the saved values; unread text speed 4 saved"
echo "settings: passed"
