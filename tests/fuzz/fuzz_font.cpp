// Arbitrary bytes as a game's own font: the font engine opens them for one of the engine's
// faces and the glyph renderer draws characters of it at the text and ruby scales, regular
// and bold, as a page would. Nothing may crash, read out of bounds or take long: a face
// that FreeType opens is still bounded glyph by glyph by the requested cell (the per-input
// time limit of scripts/fuzz catches one that is not).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/fonts.h"
#include "platform/fonts/freetype_fonts.h"
#include "text/glyph_renderer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velmira;
    // No face table and no fontconfig: the input is the only source.
    static platform::FreeTypeFontEngine engine({{}, false});
    engine.setFaceData(platform::kFacePMincho,
                       std::make_shared<const std::vector<uint8_t>>(data, data + size));
    // A few characters every page has, and two the input chooses by its last bytes.
    std::vector<uint32_t> codes = {'A', 'i', 0x20, 0x82A0, 0x8ABF, 0x8140, 0x8149};
    if (size >= 4) {
        codes.push_back((uint32_t{data[size - 4]} << 8) | data[size - 3]);
        codes.push_back(data[size - 1]);
    }
    GlyphRenderer renderer;
    for (const int32_t weight : {400, 700}) {
        auto font = engine.createFont(platform::kFacePMincho, 24, weight);
        if (font == nullptr) continue;
        for (const uint32_t code : codes)
            for (const double scale : {1.0, 0.5})
                renderer.render(font.get(), code, scale);
    }
    return 0;
}
