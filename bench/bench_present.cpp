// Presenting a whole 800 x 600 frame through SDL's software renderer, as the real window
// does where the display has no accelerated renderer (Xvfb, many remote desktops): the
// engine's 3-byte BGR frame uploaded into a BGR24 texture (what the window does), the same
// frame converted by us into an XRGB8888 texture (the 32-bit upload the window could use),
// and beside them a ready 32-bit frame uploaded into an XRGB8888 texture: the floor of a
// program that keeps its frames in the renderer's own format.
//
// Needs a display:
//   SDL_FRAMEBUFFER_ACCELERATION=0 xvfb-run -a -s "-screen 0 1280x1024x24" \
//       build/bench/bench/bench_present
// Counter: ms_per_present.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int kW = 800, kH = 600;

enum Path : int64_t { OursBgr24 = 0, ConvertedXrgb = 1, PeerXrgb = 2 };

struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    Window(Uint32 format) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        window = SDL_CreateWindow("present", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kW, kH,
                                  SDL_WINDOW_SHOWN);
        if (window) renderer = SDL_CreateRenderer(window, -1, 0);
        if (renderer)
            texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, kW, kH);
    }
    ~Window() {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    void show() {
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        SDL_PumpEvents();
    }
};

// B, G, R rows to X, R, G, B words (little-endian: B, G, R, 0xFF in memory).
void convertRows(const uint8_t* bgr, uint8_t* out, int pitch) {
    for (int y = 0; y < kH; ++y) {
        const uint8_t* s = bgr + size_t(y) * kW * 3;
        uint32_t* d = reinterpret_cast<uint32_t*>(out + size_t(y) * pitch);
        for (int x = 0; x < kW; ++x, s += 3)
            d[x] = 0xFF000000u | uint32_t(s[2]) << 16 | uint32_t(s[1]) << 8 | s[0];
    }
}

void BM_Present(benchmark::State& state) {
    const Path path = static_cast<Path>(state.range(0));
    Window w(path == OursBgr24 ? SDL_PIXELFORMAT_BGR24 : SDL_PIXELFORMAT_XRGB8888);
    if (!w.texture) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    std::vector<uint8_t> bgr(size_t(kW) * kH * 3);
    std::vector<uint32_t> xrgb(size_t(kW) * kH);
    for (size_t i = 0; i < bgr.size(); ++i)
        bgr[i] = uint8_t(i * 7 + i / 2400);
    convertRows(bgr.data(), reinterpret_cast<uint8_t*>(xrgb.data()), kW * 4);
    using Clock = std::chrono::steady_clock;
    Clock::duration total{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        switch (path) {
        case OursBgr24:
            SDL_UpdateTexture(w.texture, nullptr, bgr.data(), kW * 3);
            break;
        case ConvertedXrgb: {
            void* pixels = nullptr;
            int pitch = 0;
            if (SDL_LockTexture(w.texture, nullptr, &pixels, &pitch) == 0) {
                convertRows(bgr.data(), static_cast<uint8_t*>(pixels), pitch);
                SDL_UnlockTexture(w.texture);
            }
            break;
        }
        case PeerXrgb:
            SDL_UpdateTexture(w.texture, nullptr, xrgb.data(), kW * 4);
            break;
        }
        w.show();
        total += Clock::now() - start;
    }
    state.counters["ms_per_present"] =
        std::chrono::duration<double, std::milli>(total).count() / double(state.iterations());
}
BENCHMARK(BM_Present)
    ->ArgName("path")
    ->Arg(OursBgr24)
    ->Arg(ConvertedXrgb)
    ->Arg(PeerXrgb)
    ->Unit(benchmark::kMillisecond);

} // namespace
