// Writes the engine's emblem as the PNG icons of the desktop's icon theme, one file per
// size the window icon has: OUT_DIR/<N>x<N>/apps/NAME.png.
//
// usage: make_icons OUT_DIR NAME
#include <cstdio>
#include <filesystem>
#include <string>

#include "graphics/icons.h"
#include "tools/sample_art/canvas.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_icons OUT_DIR NAME\n");
        return 2;
    }
    for (const velmira::platform::IconImage& icon : velmira::gameIcons()) {
        sample_art::Canvas canvas(icon.width, icon.height);
        for (int32_t y = 0; y < icon.height; ++y)
            for (int32_t x = 0; x < icon.width; ++x) {
                const uint8_t* p = &icon.rgba[(static_cast<size_t>(y) * icon.width + x) * 4];
                canvas.at(x, y) = {p[0], p[1], p[2], p[3]};
            }
        const std::string size = std::to_string(icon.width);
        const std::filesystem::path folder =
            std::filesystem::path(argv[1]) / (size + "x" + size) / "apps";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        const std::string path = (folder / (std::string(argv[2]) + ".png")).string();
        if (ec || !canvas.save(path, sample_art::Canvas::Kind::Rgba)) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
