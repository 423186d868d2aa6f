# Sourced by the real-window tests (under the X server xvfb-run started): waiting, the
# program's window, the window manager, window geometry and screen pixels.
# The caller sets timeout_s (how long await waits, in seconds), pid (the program under
# test; empty while none runs) and work (a private folder; cleanup removes it) - or
# start_screenshot_test sets pid and work; main_window sets window, which geometry reads.
# The tests wait on what they need to see (a window, a report line, a file, a picture),
# not for a fixed time, so that a loaded machine only makes them slower; a fixed pause is
# left only where a test gives something that must not happen the time to happen.

# Waits until "$@" succeeds, polling every 0.1 s for up to timeout_s seconds; 1 when it
# never did.
await() {
    local deadline=$((SECONDS + timeout_s))
    until "$@"; do
        [ $SECONDS -ge $deadline ] && return 1
        sleep 0.1
    done
}

# The game's report of what the player sees, which it writes with --trace to standard
# error ("window 2310 ms: message revealed"): the caller sends that to $work/trace.
# mark_trace: notes how much of it is there, so that reported looks at what comes after.
# reported PATTERN: a report line written since the mark is PATTERN (an extended regular
# expression, the whole text after "ms: ").
# page_out: the page's whole text is out (the last message line is "message revealed").
trace_mark=0
mark_trace() { trace_mark=$(wc -l <"$work/trace"); }
reported() {
    tail -n +$((trace_mark + 1)) "$work/trace" | grep -qE "^window [0-9]+ ms: ($1)\$"
}
page_out() {
    grep -E '^window [0-9]+ ms: message ' "$work/trace" | tail -1 | grep -q 'ms: message revealed$'
}

# The program's window titled "コンフィグ" (the settings dialog) other than its main window
# ($window): its id goes into dialog. dialog_focused: that window has the keyboard focus.
dialog=
find_dialog() {
    local id
    for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        [ "$id" != "$window" ] || continue
        xprop -id "$id" _NET_WM_NAME 2>/dev/null | grep -q '"コンフィグ"' || continue
        dialog=$id
        return 0
    done
    return 1
}
dialog_focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$dialog" ]; }

# Another visible window of the program than its main window (a question): its id goes
# into dialog.
other_window() {
    dialog=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -vx "$window" | head -1)
    [ -n "$dialog" ]
}

# What keeps $dialog from being a dialog of the main window ($window) with the class
# CLASS (WM_CLASS "CLASS", "CLASS"; transient for the main window); nothing when it is one.
dialog_differs() {
    local class transient
    class=$(xprop -id "$dialog" WM_CLASS 2>/dev/null)
    [ "$class" = "WM_CLASS(STRING) = \"$1\", \"$1\"" ] || echo "its class is $class"
    transient=$(xprop -id "$dialog" WM_TRANSIENT_FOR 2>/dev/null | awk '{print $NF}')
    [ "$((transient))" = "$((window))" ] || echo "it is transient for '$transient'"
}

# Ends the program under test. SIGTERM ends the game without its quit question, but SDL
# only turns it into a quit event that a busy or modal loop (an open GTK menu) may never
# read: one still there after 5 s gets SIGKILL.
stop() {
    [ -n "$pid" ] || return 0
    kill "$pid" 2>/dev/null
    timeout_s=5 await bash -c "! kill -0 $pid 2>/dev/null" || kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    pid=
}

# Starts openbox (its pid in wm) and waits until it manages the screen; 1 when it did not.
wm=
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
start_wm() {
    openbox --sm-disable >/dev/null 2>&1 &
    wm=$!
    await wm_ready
}

# For trap ... EXIT: stops the program and the window manager, removes the work folder.
cleanup() {
    stop
    [ -z "$wm" ] || kill "$wm" 2>/dev/null
    rm -rf "$work"
}

# The start the screenshot tests (display.sh, fit.sh) share: skipped (exit 77) without xwd
# or openbox; the work folder made (the runtime folder too) and removed on exit; the
# window manager running. NAME begins the lines it writes.
start_screenshot_test() {
    local name=$1
    command -v xwd >/dev/null || { echo "$name: skipped: no xwd (x11-apps)"; exit 77; }
    command -v openbox >/dev/null || { echo "$name: skipped: no openbox"; exit 77; }
    work=$(mktemp -d)
    chmod 700 "$work"
    export XDG_RUNTIME_DIR=$work
    pid=
    trap cleanup EXIT
    start_wm || { echo "$name: FAIL: the window manager did not start" >&2; exit 1; }
}

# Sets window to the program's first visible top-level window; 1 while there is none.
# (xdotool's own --sync search gives up with an X error when a window it looks at goes
# away meanwhile, so callers poll this with await instead.)
main_window() {
    window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1)
    [ -n "$window" ]
}

# "X Y W H" of the window's client area on the screen.
geometry() {
    xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
        /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}

# Whether the window is at "X Y W H", or of size "W H".
has_geometry() { [ "$(geometry)" = "$1" ]; }
has_size() { [ "$(geometry | cut -d' ' -f3-)" = "$1" ]; }

# "W H" of the screen.
screen_size() {
    xwininfo -root | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}'
}

# The colour names of screen pixels "X,Y ..." in a fresh screenshot (xwd): red, blue,
# black or r.g.b. With a file name in SHOT, the screenshot is also written there as a PNG.
pixels() {
    xwd -root -silent >"$work/screen.xwd" || return 1
    python3 - "$work/screen.xwd" "${SHOT:-}" "$@" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
f = struct.unpack(">25I", data[:100])
header, width, height, order, bpp, stride = f[0], f[4], f[5], f[7], f[11], f[12]
masks, ncolours = f[14:17], f[19]
base = header + ncolours * 12
def rgb(x, y):
    at = base + y * stride + x * (bpp // 8)
    value = int.from_bytes(data[at:at + bpp // 8], "little" if order == 0 else "big")
    out = []
    for m in masks:
        shift = (m & -m).bit_length() - 1
        out.append(((value & m) >> shift) * 255 // (m >> shift))
    return tuple(out)
if sys.argv[2]:
    rows = b"".join(b"\0" + bytes(c for x in range(width) for c in rgb(x, y))
                    for y in range(height))
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body)))
    png = (b"\x89PNG\r\n\x1a\n" +
           chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
    open(sys.argv[2], "wb").write(png)
names = {(255, 0, 0): "red", (0, 0, 255): "blue", (0, 0, 0): "black"}
out = []
for point in sys.argv[3:]:
    x, y = map(int, point.split(","))
    colour = rgb(x, y)
    out.append(names.get(colour, ".".join(map(str, colour))))
print(" ".join(out))
PY
}

# Whether pixels "X,Y ..." are WANT (as pixels names them); what they are in got.
expect_pixels() {
    local want=$1
    shift
    got=$(pixels "$@")
    [ "$got" = "$want" ]
}
