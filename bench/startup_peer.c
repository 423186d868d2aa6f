// The floor bench/startup.sh compares the engine's start-up with: a minimal SDL2 program
// that opens the same window (800 x 600, SDL's renderer), clears it and presents it once,
// then waits for a quit.
#include <SDL.h>

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window =
        SDL_CreateWindow("peer", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 600, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : NULL;
    if (!renderer) return 1;
    SDL_Event event;
    for (;;) {
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        if (!SDL_WaitEvent(&event) || event.type == SDL_QUIT) break;
    }
    SDL_Quit();
    return 0;
}
