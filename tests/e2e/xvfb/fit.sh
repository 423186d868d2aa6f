#!/usr/bin/env bash
# The window fits the screen it opens on (run by xvfb-run at the screen size the test
# names, with openbox; skipped without it), on an 800 x 600 game whose splash is red left
# and blue right:
#  1. without --scale the window opens at the largest whole scale that fits: SCALE;
# and where SCALE is 1 (a laptop's 1280 x 800):
#  2. --scale 3 is reduced to 1, with one line on standard error;
#  3. resized to 1000 x 600, the frame keeps its aspect: 800 x 600 between black bars;
#  4. full screen (Alt+Return) fills the screen's height, the aspect kept.
#
# usage: fit.sh VELMIRA VELMIRA_TOOL SCALE
set -uo pipefail
export LC_ALL=C.UTF-8

velmira=$1 tool=$2 scale=$3
timeout_s=20
fail() { echo "fit: FAIL: $*" >&2; exit 1; }
note() { echo "fit: $*"; }
source "$(dirname "$0")/tiny_game.sh"
source "$(dirname "$0")/x11_lib.sh"
start_screenshot_test fit
make_tiny_game "$work/game" "Fit" "velmira.test.fit" 800 600 || fail "cannot pack the game"

start() {
    "$velmira" --save-dir "$work/save" "$@" "$work/game" 2>"$work/stderr" &
    pid=$!
    await main_window || fail "no window appeared"
}

read -r sw sh <<<"$(screen_size)"

# 1. The default scale.
start
await has_size "$((800 * scale)) $((600 * scale))" ||
    fail "${sw}x${sh}: window at $(geometry), expected scale $scale"
read -r x y _ _ <<<"$(geometry)"
await expect_pixels "red blue" "$((x + 200 * scale)),$((y + 300 * scale))" \
    "$((x + 600 * scale)),$((y + 300 * scale))" || fail "scale $scale shows $got"
note "${sw}x${sh}: scale $scale"
stop
[ "$scale" = 1 ] || { echo "fit: passed"; exit 0; }

# 2. Too large a scale.
start --scale 3
await has_size "800 600" || fail "--scale 3: window at $(geometry), expected 800 x 600"
stop
# (Sound libraries may add lines of their own on a machine without a sound card.)
[ "$(grep -c '^velmira:' "$work/stderr")" = 1 ] && grep -q "would not fit the desktop" "$work/stderr" ||
    fail "--scale 3 told: $(cat "$work/stderr")"
note "--scale 3 reduced to 1: $(grep '^velmira:' "$work/stderr")"

# 3. Resized wider: 800 x 600 in the middle, black bars of 100 either side.
start
await has_size "800 600" || fail "window at $(geometry)"
xdotool windowsize "$window" 1000 600 || fail "cannot resize the window"
await has_size "1000 600" || fail "resized: window at $(geometry)"
read -r x y _ _ <<<"$(geometry)"
await expect_pixels "black red blue black" "$((x + 50)),$((y + 300))" "$((x + 150)),$((y + 300))" \
    "$((x + 850)),$((y + 300))" "$((x + 950)),$((y + 300))" ||
    fail "resized to 1000 x 600 shows $got"
note "resized to 1000x600: frame 800x600 between black bars"

# 4. Full screen fills the height: a frame of (sh * 4 / 3) x sh, centred.
xdotool windowactivate --sync "$window" && xdotool key --window "$window" alt+Return ||
    fail "cannot press alt+Return"
await has_geometry "0 0 $sw $sh" || fail "full screen: window at $(geometry)"
fw=$((sh * 4 / 3)) left=$(((sw - sh * 4 / 3) / 2))
await expect_pixels "black red red blue blue black" "$((left / 2)),$((sh / 2))" \
    "$((left + 10)),2" "$((left + 10)),$((sh - 3))" "$((left + fw - 10)),2" \
    "$((left + fw - 10)),$((sh - 3))" "$((sw - left / 2)),$((sh / 2))" ||
    fail "full screen shows $got"
note "full screen: frame ${fw}x${sh} fills the height"
stop
echo "fit: passed"
