#!/usr/bin/env bash
# What a static scene costs: the real program under Xvfb (software renderer, no sound
# card) on a tiny game whose start script only waits, and the processor share of one
# core it takes over about 10 seconds, from utime + stime in /proc/<pid>/stat. The goal
# is below 3 %. With IDLE_SCENE=page the game shows a message page instead and waits for
# the page to be turned (the wait icon animates); with IDLE_SCENE=choice a choice menu
# waits for the player to choose; with IDLE_SCENE=effects the script cross-fades between
# two pictures without end (frames at the display's refresh); with IDLE_SCENE=hidden the
# page is shown, then Tab hides the message window (the scene alone, waiting for any
# input; needs xdotool); with IDLE_SCENE=save the page is shown, then Home opens the save
# screen, which waits for the player (needs xdotool); with IDLE_SCENE=typing a novel page of 495 characters is typed
# on an 800 x 600 screen at the default speed (32 ms a character) through the whole
# measurement. IDLE_SCENE=sample plays the sample game itself (as the build made it) from
# its start for 12 seconds, clicking once a second as a reader does (needs xdotool); its
# start-up is part of the measurement. IDLE_SCENE=peer measures a minimal SDL2 program instead, opening the same
# window and blocking in SDL_WaitEvent:
# the floor the engine is compared with.
#
# usage: [IDLE_SCENE=page|hidden|save|typing|choice|effects|sample|peer] bench/idle_cost.sh [BUILD_DIR]
#        (default build/release; needs xvfb-run, python3, iconv)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
velmira=$build/velmira tool=$build/velmira-tool
[ -x "$velmira" ] && [ -x "$tool" ] || { echo "idle_cost: build velmira and velmira-tool first" >&2; exit 2; }
seconds=${IDLE_SECONDS:-10}

if [ -z "${IDLE_COST_INNER:-}" ]; then
    IDLE_COST_INNER=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$build"
fi

source "$root/tests/e2e/xvfb/tiny_game.sh"
work=$(mktemp -d)
chmod 700 "$work"
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$work"' EXIT
# Typing is measured on the message window's own 800 x 600 screen.
if [ "${IDLE_SCENE:-}" = typing ]; then
    make_tiny_game "$work/game" "Idle" "velmira.bench.idle" 800 600
else
    make_tiny_game "$work/game" "Idle" "velmira.bench.idle"
fi
if [ "${IDLE_SCENE:-}" = page ] || [ "${IDLE_SCENE:-}" = hidden ] || [ "${IDLE_SCENE:-}" = save ]; then
    # A later archive replaces the start script with one that shows a page and waits.
    mkdir -p "$work/page/script"
    printf '.fade 0\n.img 0 splash.png\n坂の上の灯台が、静かに明かりを灯し始めた。/海が青く深く沈んでいく。\n\n' |
        iconv -t CP932 | sed 's/$/\r/' >"$work/page/script/start.txt"
    "$tool" pack "$work/game/data/page.dat" --revision 2 "$work/page" >/dev/null
elif [ "${IDLE_SCENE:-}" = typing ]; then
    mkdir -p "$work/typing/script"
    line=$(printf '坂の上の灯台が、静かに明かりを灯し始めた。海が青く深く沈んでいく。%.0s' $(seq 15))
    printf '.fade 0\n.img 0 splash.png\n.mode novel\n%s\n\n' "$line" |
        iconv -t CP932 | sed 's/$/\r/' >"$work/typing/script/start.txt"
    "$tool" pack "$work/game/data/typing.dat" --revision 2 "$work/typing" >/dev/null
elif [ "${IDLE_SCENE:-}" = choice ]; then
    mkdir -p "$work/choice/script"
    printf '.fade 0\n.img 0 splash.png\n.SELECT\n灯り\n海\n.CASE 1\n.ENDSEL\n' |
        iconv -t CP932 | sed 's/$/\r/' >"$work/choice/script/start.txt"
    "$tool" pack "$work/game/data/choice.dat" --revision 2 "$work/choice" >/dev/null
elif [ "${IDLE_SCENE:-}" = effects ]; then
    mkdir -p "$work/effects/script"
    printf '.fade 0\n.img 0 splash.png\n#top\n.img 0 BLACK\n.fadein 2000\n.img 0 splash.png\n.fadein 2000\n.GOTO top\n' |
        iconv -t CP932 | sed 's/$/\r/' >"$work/effects/script/start.txt"
    "$tool" pack "$work/game/data/effects.dat" --revision 2 "$work/effects" >/dev/null
fi

# The plain shared-memory framebuffer: SDL would otherwise show the software renderer's
# frames through OpenGL, which under Xvfb is itself rendered in software.
export XDG_RUNTIME_DIR=$work SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy SDL_FRAMEBUFFER_ACCELERATION=0
if [ "${IDLE_SCENE:-}" = peer ]; then
    cc -O2 -o "$work/peer" -x c - $(pkg-config --cflags --libs sdl2) <<'C'
#include <SDL.h>
int main(void) {
    SDL_Init(SDL_INIT_VIDEO);
    SDL_Window* w = SDL_CreateWindow("peer", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 160, 120, 0);
    SDL_Renderer* r = SDL_CreateRenderer(w, -1, 0);
    SDL_Event e;
    for (;;) {
        SDL_RenderClear(r);
        SDL_RenderPresent(r);
        if (!SDL_WaitEvent(&e) || e.type == SDL_QUIT) break;
    }
    return 0;
}
C
    "$work/peer" &
elif [ "${IDLE_SCENE:-}" = sample ]; then
    [ -d "$build/sample_game" ] || { echo "idle_cost: build the sample game first" >&2; exit 2; }
    "$velmira" --save-dir "$work/save" "$build/sample_game" 2>/dev/null &
else
    "$velmira" --save-dir "$work/save" "$work/game" 2>/dev/null &
fi
pid=$!
if [ "${IDLE_SCENE:-}" = sample ]; then
    # From the start: a click a second, the first once the window is there.
    t0=0 w0=$(date +%s.%N)
    window=
    for _ in $(seq 50); do
        window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1) && [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || { echo "idle_cost: the sample game shows no window" >&2; exit 1; }
    while python3 -c "import sys; sys.exit(0 if $(date +%s.%N) - $w0 < 12 else 1)"; do
        xdotool mousemove --window "$window" 400 300 click 1 2>/dev/null || true
        sleep 1
    done
    t1=$(awk '{print $14 + $15}' "/proc/$pid/stat") w1=$(date +%s.%N)
    kill -0 "$pid" 2>/dev/null || { echo "idle_cost: the game ended early" >&2; exit 1; }
    python3 -c "
cpu = $t1 / $(getconf CLK_TCK)
wall = $w1 - $w0
print(f'idle_cost: {cpu:.2f} s of processor in the first {wall:.1f} s: {100 * cpu / wall:.1f} % of one core')
"
    exit 0
fi
sleep 2 # start-up is not part of the scene
# The hidden window and the save screen: their key pressed on the waiting page.
key=
[ "${IDLE_SCENE:-}" = hidden ] && key=Tab
[ "${IDLE_SCENE:-}" = save ] && key=Home
if [ -n "$key" ]; then
    window=$(xdotool search --onlyvisible --pid "$pid" | head -1)
    [ -n "$window" ] || { echo "idle_cost: no window to press $key in" >&2; exit 1; }
    xdotool windowfocus --sync "$window" && xdotool key "$key" || { echo "idle_cost: cannot press $key" >&2; exit 1; }
    sleep 1
fi

ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
t0=$(ticks) w0=$(date +%s.%N)
sleep "$seconds"
t1=$(ticks) w1=$(date +%s.%N)
kill -0 "$pid" 2>/dev/null || { echo "idle_cost: the game ended early" >&2; exit 1; }
python3 -c "
cpu = ($t1 - $t0) / $hz
wall = $w1 - $w0
print(f'idle_cost: {cpu:.2f} s of processor in {wall:.1f} s: {100 * cpu / wall:.1f} % of one core')
"
