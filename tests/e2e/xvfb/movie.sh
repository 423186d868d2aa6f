#!/usr/bin/env bash
# The sample game's movie in the real window under an X server (run by xvfb-run) with a
# window manager (openbox; the test is skipped without it), on a game of 800 x 600 whose
# start script waits a moment on its red and blue splash, plays the movie and then waits
# on the black screen the movie leaves:
#  1. the movie's frames reach the window: the colour bars (many colours along a row,
#     neither the splash's red and blue nor black);
#  2. Escape ends it at once (long before its four seconds are over): the window turns
#     black and stays so.
# There is no sound server: the movie's sound goes to whatever audio sink GStreamer finds.
#
# usage: movie.sh VELMIRA VELMIRA_TOOL MOVIE
set -uo pipefail
export LC_ALL=C.UTF-8

velmira=$1 tool=$2 movie=$3
timeout_s=20
fail() { echo "movie: FAIL: $*" >&2; exit 1; }
note() { echo "movie: $*"; }
source "$(dirname "$0")/tiny_game.sh"
source "$(dirname "$0")/x11_lib.sh"
start_screenshot_test movie
[ -f "$movie" ] || fail "no movie at $movie"
# Movies are files beside the game's data, named relative to its folder.
make_tiny_game "$work/game" "Movie" "velmira.test.movie" 800 600 \
    $'.fade 0\r\n.img 0 splash.png\r\n.wait 500\r\n.movie movie\\dawn.ogv\r\n.wait 20000\r\n' ||
    fail "cannot pack the game"
mkdir -p "$work/game/movie" && cp "$movie" "$work/game/movie/dawn.ogv" || fail "cannot copy the movie"

"$velmira" --scale 1 --save-dir "$work/save" "$work/game" &
pid=$!
await main_window || fail "no window appeared"
await has_size "800 600" || fail "window at $(geometry), expected 800 x 600"
read -r x y _ _ <<<"$(geometry)"

# Nine points along the row a third of the way down: the bars give several colours.
row=()
for i in 0 1 2 3 4 5 6 7 8; do row+=("$((x + 40 + i * 90)),$((y + 200))"); done
bars() {
    got=$(pixels "${row[@]}")
    local distinct
    distinct=$(tr ' ' '\n' <<<"$got" | grep -v -x -e red -e blue -e black | sort -u | wc -l)
    [ "$distinct" -ge 4 ]
}
await bars || fail "the movie's frames are not shown: $got"
note "the movie's colour bars are shown: $got"

xdotool windowactivate --sync "$window" && xdotool key --window "$window" Escape ||
    fail "cannot press Escape"
timeout_s=2 await expect_pixels "black black black" "${row[0]}" "${row[4]}" "${row[8]}" ||
    fail "Escape did not end the movie: $got"
sleep 1
expect_pixels "black black black" "${row[0]}" "${row[4]}" "${row[8]}" ||
    fail "the movie came back after Escape: $got"
note "Escape ended it: the window is black"
kill -0 "$pid" 2>/dev/null || fail "the game ended"
echo "movie: passed"
