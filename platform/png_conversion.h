// Pictures as authors' tools save them, made into pictures the engine's decoder reads:
// libpng reads any PNG (16 bits per sample, a palette, fewer than 8 bits, interlaced) and
// writes it again with 8 bits per sample, not interlaced, as grey, grey and alpha, RGB or
// RGBA. A palette's or a colour key's transparency becomes an alpha channel; 16-bit
// samples are scaled to 8 bits with rounding. The pixels are otherwise kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velmira::platform {

struct PngLimits {
    uint32_t maxSide = 0;       // pixels each way
    uint64_t maxPixelBytes = 0; // bytes of the converted pixels
};

// Converts the PNG file in data into out. False when libpng cannot read it or its
// picture is beyond limits (checked from its header, before any pixel is allocated), with
// the reason in error. On success, what became of it in description ("8-bit RGBA").
bool convertPngToPlain(const uint8_t* data, size_t size, const PngLimits& limits,
                       std::vector<uint8_t>& out, std::string& description, std::string& error);

} // namespace velmira::platform
