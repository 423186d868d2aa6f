#!/usr/bin/env bash
# How long the settings dialog takes to appear: the real program under Xvfb (no window
# manager, software renderer, no sound card) on a tiny game whose page waits to be
# turned; Esc is pressed in the game window (XTEST) and the time is taken until the
# dialog's window is mapped and until its first drawing reaches the X server (a DAMAGE
# report on it), and the processor time the game used meanwhile (the figure that holds
# on a busy machine, where the waits do not). Esc closes it again; ROUNDS opens in all
# (default 10). The game prepares the dialog (GTK started, its window built hidden) while
# its first page waits, before the first open; the later opens show the kept window again.
#
# usage: [DIALOG_ROUNDS=N] bench/dialog_open.sh [BUILD_DIR]
#        (default build/release; needs xvfb-run, a C compiler, libX11, libXtst, libXdamage)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
velmira=$build/velmira tool=$build/velmira-tool
[ -x "$velmira" ] && [ -x "$tool" ] || { echo "dialog_open: build velmira and velmira-tool first" >&2; exit 2; }
rounds=${DIALOG_ROUNDS:-10}

if [ -z "${DIALOG_OPEN_INNER:-}" ]; then
    DIALOG_OPEN_INNER=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$build"
fi

work=$(mktemp -d)
chmod 700 "$work"
pid=
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$work"' EXIT
src=$work/src
mkdir -p "$src/config" "$src/script" "$work/game/data"
printf '[System.Info]\r\nTitle=Dialog\r\n[.Setting]\r\nScreenWidth=800\r\nScreenHeight=600\r\nProductID=velmira.bench.dialog\r\n' \
    >"$src/config/system.txt"
printf 'system.txt\r\n' >"$src/config/config.txt"
printf 'one\r\n\r\n.wait 60000\r\n' >"$src/script/start.txt"
"$tool" pack "$work/game/data/system.dat" --revision 1 "$src" >/dev/null

# first_draw WINDOW ROUNDS PID: presses Esc in WINDOW, prints "map MS draw MS cpu MS" for
# the first other top-level window mapped and drawn (and the processor time PID used
# meanwhile), presses Esc in that window, and again.
cc -O2 -o "$work/first_draw" -x c - -lX11 -lXtst -lXdamage <<'C'
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <sys/select.h>
#include <time.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The next event, or 0 when none came within 20 s.
static int next(Display* d, XEvent* ev) {
    while (!XPending(d)) {
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(ConnectionNumber(d), &fds);
        struct timeval limit = {20, 0};
        if (select(ConnectionNumber(d) + 1, &fds, NULL, NULL, &limit) <= 0) return 0;
    }
    XNextEvent(d, ev);
    return 1;
}

// Windows that cannot be watched (input-only ones, or gone already) are not the dialog.
static int ignoreErrors(Display* d, XErrorEvent* e) {
    (void)d;
    (void)e;
    return 0;
}

// Processor time (user + system) the process has used, in milliseconds.
static double cpu_ms(const char* pid) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%s/stat", pid);
    FILE* f = fopen(path, "r");
    if (!f) return -1;
    char buf[1024];
    const size_t n = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    buf[n] = 0;
    // The fields after the command's name (which may hold spaces) from its closing ")".
    char* p = strrchr(buf, ')');
    unsigned long utime = 0, stime = 0;
    if (!p || sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime,
                     &stime) != 2)
        return -1;
    return (utime + stime) * 1000.0 / sysconf(_SC_CLK_TCK);
}

static void press(Display* d, Window w, KeyCode key) {
    XSetInputFocus(d, w, RevertToPointerRoot, CurrentTime);
    XTestFakeKeyEvent(d, key, True, CurrentTime);
    XTestFakeKeyEvent(d, key, False, CurrentTime);
    XFlush(d);
}

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    Display* d = XOpenDisplay(NULL);
    int damageEvent, damageError, a, b, c, e;
    if (!d || !XDamageQueryExtension(d, &damageEvent, &damageError) ||
        !XTestQueryExtension(d, &a, &b, &c, &e)) {
        fprintf(stderr, "first_draw: no X display with DAMAGE and XTEST\n");
        return 1;
    }
    XSetErrorHandler(ignoreErrors);
    const Window game = strtoul(argv[1], NULL, 0);
    const int rounds = atoi(argv[2]);
    const KeyCode escape = XKeysymToKeycode(d, XK_Escape);
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    // The windows made already (a dialog the game prepared ahead) are watched too.
    Window root, parent, *children = NULL;
    unsigned count = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i)
            if (children[i] != game) XDamageCreate(d, children[i], XDamageReportNonEmpty);
        XFree(children);
    }
    for (int round = 0; round < rounds; ++round) {
        XSync(d, False);
        const double t0 = now_ms(), c0 = cpu_ms(argv[3]);
        press(d, game, escape);
        Window dialog = 0;
        double mapped = -1, drawn = -1;
        while (drawn < 0) {
            XEvent ev;
            if (!next(d, &ev)) {
                fprintf(stderr, "first_draw: no dialog within 20 s\n");
                return 1;
            }
            if (ev.type == CreateNotify && ev.xcreatewindow.window != game) {
                // Watched from its creation, so that no drawing after the map is missed.
                XDamageCreate(d, ev.xcreatewindow.window, XDamageReportNonEmpty);
            } else if (ev.type == MapNotify && ev.xmap.window != game && !dialog) {
                dialog = ev.xmap.window;
                mapped = now_ms() - t0;
            } else if (ev.type == damageEvent + XDamageNotify) {
                XDamageNotifyEvent* n = (XDamageNotifyEvent*)&ev;
                XDamageSubtract(d, n->damage, None, None);
                if (dialog && n->drawable == dialog) drawn = now_ms() - t0;
            }
        }
        printf("map %.1f draw %.1f cpu %.1f\n", mapped, drawn, cpu_ms(argv[3]) - c0);
        fflush(stdout);
        // Esc in the dialog closes it; wait until it is gone.
        press(d, dialog, escape);
        for (;;) {
            XEvent ev;
            if (!next(d, &ev)) {
                fprintf(stderr, "first_draw: the dialog did not close\n");
                return 1;
            }
            if ((ev.type == UnmapNotify && ev.xunmap.window == dialog) ||
                (ev.type == DestroyNotify && ev.xdestroywindow.window == dialog))
                break;
        }
        struct timespec pause = {0, 300 * 1000 * 1000};
        nanosleep(&pause, NULL);
    }
    return 0;
}
C

export XDG_RUNTIME_DIR=$work SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy SDL_FRAMEBUFFER_ACCELERATION=0
"$velmira" --save-dir "$work/save" "$work/game" 2>/dev/null &
pid=$!
# Start-up and the page are not part of it (a busy machine may take a while for both).
window=
for _ in $(seq 200); do
    window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.1
done
sleep 3
[ -n "$window" ] || { echo "dialog_open: no game window" >&2; exit 1; }
"$work/first_draw" "$window" "$rounds" "$pid" >"$work/times" || exit 1
python3 - "$work/times" <<'PY'
import statistics, sys
rows = [line.split() for line in open(sys.argv[1])]
maps, draws, cpus = ([float(r[i]) for r in rows] for i in (1, 3, 5))
print(f"dialog_open: first open: mapped after {maps[0]:.1f} ms, drawn after {draws[0]:.1f} ms, "
      f"{cpus[0]:.0f} ms of processor")
if len(rows) > 1:
    print(f"dialog_open: later opens ({len(rows) - 1}, medians): mapped after "
          f"{statistics.median(maps[1:]):.1f} ms, drawn after {statistics.median(draws[1:]):.1f} ms "
          f"({min(draws[1:]):.1f} to {max(draws[1:]):.1f}), {statistics.median(cpus[1:]):.0f} ms "
          f"of processor")
PY
