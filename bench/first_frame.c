// Preloaded (LD_PRELOAD) into a program under measurement by bench/startup.sh: at the
// program's first SDL_RenderPresent it writes to $FIRST_FRAME_OUT the milliseconds since
// $FIRST_FRAME_T0 (the launching shell's $EPOCHREALTIME) and the process's peak resident
// memory so far (VmHWM, kB), then ends the process at once.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef struct SDL_Renderer SDL_Renderer;

static long peakKb(void) {
    FILE* status = fopen("/proc/self/status", "r");
    char line[256];
    long kb = -1;
    while (status && fgets(line, sizeof line, status))
        if (strncmp(line, "VmHWM:", 6) == 0) kb = atol(line + 6);
    if (status) fclose(status);
    return kb;
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
    void (*real)(SDL_Renderer*) = (void (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    real(renderer);
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const char* t0 = getenv("FIRST_FRAME_T0");
    const char* out = getenv("FIRST_FRAME_OUT");
    if (!t0 || !out) return;
    const double ms = ((double)now.tv_sec - atof(t0)) * 1000.0 + now.tv_nsec / 1e6;
    FILE* file = fopen(out, "w");
    if (file) {
        fprintf(file, "%.1f %ld\n", ms, peakKb());
        fclose(file);
    }
    _exit(0);
}
