// Reads the input as a map file of a map choice: no line, key or number may read outside
// the text, every name read is found again, and a second reading gives the same map.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "resource/text_lines.h"
#include "ui/choice_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velmira;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ChoiceMap map;
    map.parse(text);
    for (const auto& [name, icon] : map.icons())
        if (map.icon(name) != &icon) __builtin_trap();
    for (const auto& [name, place] : map.places())
        if (map.place(name) != &place) __builtin_trap();
    // Each line of the input, read as a choice line, names an icon and a place or not.
    TextLines lines;
    if (lines.assign(text)) {
        TokenList tokens;
        for (int i = 0; i < lines.count(); ++i) {
            tokens.split(lines.view(i));
            const MapIcon* icon = map.icon(tokens.token(0));
            const MapPlace* place = map.place(tokens.token(1));
            if (icon && icon->image.size() > size) __builtin_trap();
            if (place && place->hoverImage.size() > size) __builtin_trap();
        }
    }
    ChoiceMap again;
    again.parse(text);
    if (again.icons().size() != map.icons().size() || again.places().size() != map.places().size())
        __builtin_trap();
    return 0;
}
