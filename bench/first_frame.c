// Preloaded (LD_PRELOAD) into a program under measurement by bench/startup.sh: at the
// program's first SDL_RenderPresent it writes to $FIRST_FRAME_OUT the milliseconds since
// $FIRST_FRAME_T0 (the launching shell's $EPOCHREALTIME), the process's peak resident
// memory so far (VmHWM, kB) and the processor time it used (all its threads, ms), then
// ends the process at once.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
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
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    const double cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
                         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    FILE* file = fopen(out, "w");
    if (file) {
        fprintf(file, "%.1f %ld %.1f\n", ms, peakKb(), cpuMs);
        fclose(file);
    }
    _exit(0);
}
