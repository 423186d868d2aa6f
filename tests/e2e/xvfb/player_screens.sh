#!/usr/bin/env bash
# The sample game's screens in the real window, as a player meets them, under an X server
# (run by xvfb-run) with a window manager (openbox; skipped without it or without xwd):
#  1. the history, scrolled three entries older with the wheel and back, shows the
#     picture it opened with, pixel for pixel;
#  2. on the save screen a slot saved, protected and unprotected again shows the picture
#     it showed before the protection;
#  3. a quick save (Insert) shows its notice in the window's top right corner, and the
#     corner is the game's picture again once the notice is gone;
#  4. back to the title (Shift+Home) asks "タイトル画面に戻りますか？" with the buttons
#     いいえ and はい; いいえ leaves the page as it was.
# Pictures are screenshots of the whole screen (xwd), compared over the game's client area.
#
# usage: player_screens.sh VELMIRA SAMPLE_DIR
#   SAMPLE_DIR: the build folder holding the packed sample game (data/system.dat).
set -uo pipefail
export LC_ALL=C.UTF-8

velmira=$1 sample=$2
timeout_s=20
note() { echo "player_screens: $*"; }

source "$(dirname "$0")/x11_lib.sh"
start_screenshot_test player_screens

# Screenshots are xwd dumps of the whole screen, compared over the game's client area by
# xwd.py below. With PLAYER_SCREENS_SHOTS set to a folder, they are left there as PNG.
cat >"$work/xwd.py" <<'PY'
import struct, sys, zlib
def load(path):
    data = open(path, "rb").read()
    f = struct.unpack(">25I", data[:100])
    header, width, height, bpp, stride, ncolours = f[0], f[4], f[5], f[11], f[12], f[19]
    base = header + ncolours * 12
    return data, base, stride, bpp // 8, width, height
def rows(path, ox, oy):
    data, base, stride, size, _, _ = load(path)
    return [data[base + (oy + y) * stride + ox * size:base + (oy + y) * stride + (ox + 800) * size]
            for y in range(600)], size
command, args = sys.argv[1], sys.argv[2:]
if command == "png":  # png XWD PNG: the screenshot as an RGB PNG
    data, base, stride, size, width, height = load(args[0])
    out = bytearray()
    for y in range(height):  # 32-bit pixels, blue first
        row, rgb = data[base + y * stride:base + y * stride + width * size], bytearray(width * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = row[2::size], row[1::size], row[0::size]
        out += b"\0" + rgb
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    open(args[1], "wb").write(b"\x89PNG\r\n\x1a\n" +
        chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
        chunk(b"IDAT", zlib.compress(bytes(out))) + chunk(b"IEND", b""))
    sys.exit(0)
a, size = rows(args[0], int(args[2]), int(args[3]))
b, _ = rows(args[1], int(args[2]), int(args[3]))
if command == "same":  # same A B OX OY [L T R B]...: exit 0 when the same but for the boxes
    skip = [tuple(map(int, args[i:i + 4])) for i in range(4, len(args), 4)]
    for y in range(600):
        cuts = sorted((l, r) for l, t, r, bo in skip if t <= y < bo)
        x = 0
        for l, r in cuts + [(800, 800)]:
            if l > x and a[y][x * size:l * size] != b[y][x * size:l * size]:
                sys.exit(1)
            x = max(x, r)
    sys.exit(0)
if command == "changed":  # changed A B OX OY: the box where they differ, 4 pixels wider
    xs, ys = [], []
    for y in range(600):
        if a[y] == b[y]:
            continue
        ys.append(y)
        xs += [x for x in range(800) if a[y][x * size:(x + 1) * size] != b[y][x * size:(x + 1) * size]]
    print(f"{min(xs) - 4} {min(ys) - 4} {max(xs) + 5} {max(ys) + 5}" if xs else "0 0 0 0")
PY
keep_shots() {
    [ -n "${PLAYER_SCREENS_SHOTS:-}" ] || return 0
    local f
    for f in "$work"/*.xwd; do
        python3 "$work/xwd.py" png "$f" "$PLAYER_SCREENS_SHOTS/$(basename "$f" .xwd).png"
    done
}
fail() {
    keep_shots
    echo "player_screens: FAIL: $*" >&2
    tail -n 20 "$work/trace" >&2
    exit 1
}

SDL_AUDIODRIVER=dummy "$velmira" --trace --scale 1 --save-dir "$work/save" "$sample" 2>"$work/trace" &
pid=$!
await main_window || fail "no window appeared"
xdotool windowactivate --sync "$window" || fail "cannot activate the window"
read -r ox oy _ _ <<<"$(geometry)"

# at X Y: the screen point of a point of the game's 800 x 600 picture.
at() { echo "$((ox + $1)) $((oy + $2))"; }
# click X Y [BUTTON]: a click there. No --sync: that waits for a move, which never comes
# when the pointer is there already.
click() {
    xdotool mousemove $(at "$1" "$2") click "${3:-1}" || fail "cannot click"
}
# away: the pointer moved off the screen's controls, to the middle of the picture.
away() { xdotool mousemove $(at 400 300) || fail "cannot move the pointer"; }
# shot NAME: a screenshot.
shot() { xwd -root -silent >"$work/$1.xwd" || fail "cannot take a screenshot"; }
# same A B [LEFT TOP RIGHT BOTTOM]...: whether screenshots A and B are the same over the
# client area but for the boxes given (picture coordinates, right and bottom exclusive).
same() { python3 "$work/xwd.py" same "$work/$1.xwd" "$work/$2.xwd" "$ox" "$oy" "${@:3}"; }
# changed A B: "LEFT TOP RIGHT BOTTOM" of the box where screenshots A and B differ over
# the client area, 4 pixels wider on each side; "0 0 0 0" when they do not.
changed() { python3 "$work/xwd.py" changed "$work/$1.xwd" "$work/$2.xwd" "$ox" "$oy"; }
# still NAME: a screenshot taken once the picture keeps still (two in a row the same), for
# a screen that has just opened or changed.
still() {
    local tries=0
    shot "$1"
    while sleep 0.3 && shot "$1_next" && ! same "$1" "$1_next"; do
        mv "$work/$1_next.xwd" "$work/$1.xwd"
        tries=$((tries + 1))
        [ $tries -lt 20 ] || fail "the picture for $1 never kept still"
    done
    rm -f "$work/$1_next.xwd"
}
# changes A NAME: waits for a screenshot NAME that differs from A, then for the picture to
# keep still; 1 when none differed within timeout_s.
differs() { shot "$2" && ! same "$1" "$2"; }
changes() {
    await differs "$1" "$2" || return 1
    still "$2"
}

# Through the first six pages (the slope, the cat, its meow, ...): a click shows the rest
# of a page still coming out, the next one turns it.
advances() { grep -c '^window [0-9]* ms: message advanced$' "$work/trace"; }
page_up() {
    grep -E '^window [0-9]+ ms: message ' "$work/trace" | tail -1 |
        grep -qE 'ms: message (".*|revealed)$'
}
turn_page() {
    local before
    before=$(advances)
    turned() { [ "$(advances)" -gt "$before" ]; }
    await page_up || fail "page $1 did not come"
    if ! page_out; then
        click 400 300
        out_or_turned() { page_out || turned; }
        await out_or_turned || fail "page $1: a click did not show the rest"
    fi
    turned && return 0
    click 400 300
    await turned || fail "page $1: a click did not turn it"
}
for page in 1 2 3 4 5 6; do turn_page $page; done
await page_out || fail "page 7: its text did not come out"

# 1. The history, three entries older and back, the mouse on the bar (no row under it).
mark_trace
xdotool mousemove $(at 790 300) key Up || fail "cannot open the history"
await reported "history opened" || fail "Up opened no history"
still history
xdotool click --repeat 3 4 || fail "cannot turn the wheel"
changes history history_older || fail "the wheel did not scroll the history"
xdotool click --repeat 3 5 || fail "cannot turn the wheel"
changes history_older history_back || fail "the wheel did not scroll the history back"
same history history_older && fail "the wheel did not scroll the history"
same history history_back || fail "the history scrolled back differs from its first picture"
note "history scrolled three entries older and back: the same picture"
mark_trace
xdotool key Escape || fail "cannot leave the history"
await reported "screen closed" || fail "Escape did not close the history"

# 2. Save into slot 5, protect it and unprotect it.
mark_trace
xdotool key Home || fail "cannot open the save screen"
await reported "screen save opened" || fail "Home opened no save screen"
click $((34 + 126 * 5 + 52)) $((94 + 39))
click 445 560
await reported "saved slot 5" || fail "OK on slot 5 saved nothing"
[ -s "$work/save/savedata.005" ] || fail "slot 5 was reported saved, but its file is empty"
away && still saved
click 157 562
await reported "slot 5 protected" || fail "the protect button did not protect slot 5"
away && still protected
click 157 562
await reported "slot 5 unprotected" || fail "the protect button did not unprotect slot 5"
away && still unprotected
same saved protected && fail "protecting the slot changed nothing on the screen"
same saved unprotected || fail "unprotected, the save screen differs from before"
note "slot 5 protected and unprotected: the picture of before"
mark_trace
xdotool key Escape || fail "cannot leave the save screen"
await reported "screen closed" || fail "Escape did not close the save screen"

# 3. A quick save's notice. The wait icon animates at the end of the text: where two
#    screenshots of the page differ, it is left out of the comparisons.
await differs unprotected page || fail "the save screen stayed on the picture"
icon="800 600 0 0"
for k in 1 2 3 4 5 6 7 8; do
    sleep 0.15
    shot page_$k
    read -r l t r b <<<"$(changed page page_$k)"
    [ "$r" -gt 0 ] || continue
    read -r il it ir ib <<<"$icon"
    icon="$((l < il ? l : il)) $((t < it ? t : it)) $((r > ir ? r : ir)) $((b > ib ? b : ib))"
done
[ "$icon" != "800 600 0 0" ] || icon="0 0 0 0" # nothing moved
[ "$(echo "$icon" | awk '{ print ($3 - $1) * ($4 - $2) }')" -lt 2500 ] ||
    fail "more than the wait icon moves on the page: $icon"
mark_trace
xdotool key Insert || fail "cannot quick save"
await reported "saved slot 0" || fail "no quick save"
[ -s "$work/save/savedata.000" ] || fail "the quick save was reported, but its file is empty"
notice_shown() { shot notice && ! same page notice 0 40 800 600; }
await notice_shown || fail "no notice after the quick save"
same page notice 400 0 800 40 $icon || fail "the quick save changed more than the corner"
notice_gone() { shot notice_gone && same page notice_gone $icon; }
await notice_gone || fail "the notice stayed on the picture"
note "quick save: the notice showed in the top right corner, then went"

# 4. Back to the title, answered いいえ with its button.
xdotool key shift+Home || fail "cannot press Shift+Home"
question() {
    dialog=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -vx "$window" | head -1)
    [ -n "$dialog" ]
}
await question || fail "no question after Shift+Home"
# Once the window manager has placed it, the question keeps still.
still question
# The buttons fill the dialog's bottom row, いいえ on the left.
read -r dx dy dw dh <<<"$(window=$dialog geometry)"
xdotool mousemove --sync $((dx + dw / 4)) $((dy + dh - 15)) click 1 || fail "cannot click いいえ"
await bash -c "! xdotool search --onlyvisible --pid $pid | grep -vqx $window" ||
    fail "the question stayed after いいえ"
as_before() { shot after_no && same page after_no $icon; }
await as_before || fail "いいえ did not leave the page as it was"
kill -0 "$pid" 2>/dev/null || fail "the game ended"
note "back to the title answered いいえ: the page as it was"
keep_shots
echo "player_screens: passed"
