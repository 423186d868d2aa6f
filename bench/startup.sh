#!/usr/bin/env bash
# What start-up costs: the real program under Xvfb (software renderer, no sound card) on a
# tiny game of 800 x 600 whose start script shows a picture and waits, beside a minimal
# SDL2 program opening the same window (bench/startup_peer.c). For each, ROUNDS starts
# (default 10, taken in turns): the time from the shell's exec to the first frame
# presented, the peak resident memory and the processor time at that moment
# (bench/first_frame.c, preloaded, ends the process there; the processor time is the
# figure that holds on a busy machine, where the waits do not). Then the engine's peak memory once it has settled (SETTLE
# seconds, default 3: its idle time has prepared the settings dialog) and the time
# `velmira --help` takes. Medians; the ratio is the engine's over the peer's.
#
# usage: [STARTUP_ROUNDS=N] bench/startup.sh [BUILD_DIR]
#        (default build/release; needs xvfb-run, a C compiler, SDL2's headers, python3)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
velmira=$build/velmira tool=$build/velmira-tool
[ -x "$velmira" ] && [ -x "$tool" ] || { echo "startup: build velmira and velmira-tool first" >&2; exit 2; }
rounds=${STARTUP_ROUNDS:-10}
settle=${SETTLE:-3}

if [ -z "${STARTUP_INNER:-}" ]; then
    STARTUP_INNER=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$build"
fi

source "$root/tests/e2e/xvfb/tiny_game.sh"
work=$(mktemp -d)
chmod 700 "$work"
pid=
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
make_tiny_game "$work/game" "Startup" "velmira.bench.startup" 800 600
cc -O2 -shared -fPIC -o "$work/first_frame.so" "$root/bench/first_frame.c" -ldl
cc -O2 -o "$work/peer" "$root/bench/startup_peer.c" $(pkg-config --cflags --libs sdl2)

export LC_ALL=C XDG_RUNTIME_DIR=$work SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy \
    SDL_FRAMEBUFFER_ACCELERATION=0
# first_frame NAME COMMAND...: one start; appends "ms kB cpu-ms" to $work/NAME.times.
first_frame() {
    local name=$1
    shift
    rm -f "$work/out"
    FIRST_FRAME_OUT=$work/out LD_PRELOAD=$work/first_frame.so FIRST_FRAME_T0=$EPOCHREALTIME \
        "$@" >/dev/null 2>&1 || true
    [ -s "$work/out" ] || { echo "startup: $name presented no frame" >&2; exit 1; }
    cat "$work/out" >>"$work/$name.times"
}
for _ in $(seq "$rounds"); do
    first_frame peer "$work/peer"
    rm -rf "$work/save"
    first_frame engine "$velmira" --save-dir "$work/save" "$work/game"
done

"$velmira" --save-dir "$work/save" "$work/game" >/dev/null 2>&1 &
pid=$!
sleep "$settle"
settled=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=

for _ in $(seq "$rounds"); do
    t0=$EPOCHREALTIME
    "$velmira" --help >/dev/null
    echo "$t0 $EPOCHREALTIME" >>"$work/help"
done

python3 - "$work" "$settled" <<'PY'
import statistics, sys
work, settled = sys.argv[1], int(sys.argv[2])
def columns(name):
    rows = [list(map(float, line.split())) for line in open(f"{work}/{name}.times")]
    return [statistics.median(c) for c in zip(*rows)]
engine_ms, engine_kb, engine_cpu = columns("engine")
peer_ms, peer_kb, peer_cpu = columns("peer")
help_ms = statistics.median((b - a) * 1000 for a, b in (map(float, l.split()) for l in open(f"{work}/help")))
print(f"startup: first frame  engine {engine_ms:6.1f} ms  peer {peer_ms:6.1f} ms  ratio {engine_ms / peer_ms:.2f}")
print(f"startup: processor    engine {engine_cpu:6.1f} ms  peer {peer_cpu:6.1f} ms  ratio {engine_cpu / peer_cpu:.2f}  (to the first frame)")
print(f"startup: peak memory  engine {engine_kb / 1024:6.1f} MB  peer {peer_kb / 1024:6.1f} MB  ratio {engine_kb / peer_kb:.2f}  (at the first frame)")
print(f"startup: peak memory  engine {settled / 1024:6.1f} MB after its idle time")
print(f"startup: velmira --help {help_ms:.1f} ms")
PY
