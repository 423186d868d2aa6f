// The byte loops of the hard and the soft wipe, pixel by pixel.
#include <algorithm>
#include <cstring>

#include "graphics/pixel.h"
#include "graphics/transitions.h"

namespace velmira {

void hardWipeFrame(uint8_t* front, const uint8_t* scene, const uint8_t* rule, size_t pixels,
                   int32_t level) {
    const auto edge = static_cast<uint32_t>(std::clamp(level, 0, 1024) >> 2);
    for (size_t i = 0; i < pixels; ++i)
        if (rule[i] < edge) std::memmove(front + 3 * i, scene + 3 * i, 3);
}

void softWipeFrame(uint8_t* front, const uint8_t* scene, const uint8_t* previous,
                   const uint8_t* rule, size_t pixels, int32_t level) {
    const int32_t shift = (std::clamp(level, 0, 1024) - 512) >> 1;
    for (size_t i = 0; i < pixels; ++i) {
        const int32_t a = rule[i] - shift;
        uint8_t* f = front + 3 * i;
        const uint8_t* s = scene + 3 * i;
        const uint8_t* p = previous + 3 * i;
        if (a < 1) {
            std::memmove(f, s, 3);
        } else if (a > 255) {
            std::memmove(f, p, 3);
        } else {
            for (int c = 0; c < 3; ++c)
                f[c] = static_cast<uint8_t>(mix(s[c], p[c], a));
        }
    }
}

} // namespace velmira
