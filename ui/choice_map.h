// The map file of a map choice: a text member of the folder "map" that names the icons a
// choice line may show and the places on the map where it may show them.
//
//   ; the top of the lighthouse
//   ICON:lamp 3 icon_lamp.png
//   PLACE:lens 352 150 hover_lens.png 300 100
//
// Every line that does not start with ";" and holds a ":" is cut at the first ":" into a
// key and its arguments (tokens at spaces and tabs). "ICON" takes a name, the number of
// frames stacked in the picture (normal, hover, pressed, disabled) and the picture;
// "PLACE" a name, the icon's position, and optionally a picture shown while the mouse is
// over the icon with its own position. Keys are written in capitals exactly; lines with
// other keys are ignored, and a name given twice keeps its last line. Names compare
// byte for byte.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace velmira {

class ArchiveIndex;

struct MapIcon {
    int32_t frames = 0;
    std::string image;
};

struct MapPlace {
    int32_t x = 0, y = 0;
    std::string hoverImage; // empty: nothing is shown over the map while hovered
    int32_t hoverX = 0, hoverY = 0;
};

class ChoiceMap {
  public:
    // Reads "map\<name>"; false (and an empty map) when it cannot be read.
    bool load(const ArchiveIndex& archives, std::string_view name);
    // Takes the icons and places of a map file's text (any bytes).
    void parse(std::string_view text);
    void clear();

    // Null when the name is not in the map.
    const MapIcon* icon(std::string_view name) const;
    const MapPlace* place(std::string_view name) const;

    const std::map<std::string, MapIcon, std::less<>>& icons() const { return icons_; }
    const std::map<std::string, MapPlace, std::less<>>& places() const { return places_; }

  private:
    void parseLine(std::string_view line);

    std::map<std::string, MapIcon, std::less<>> icons_;
    std::map<std::string, MapPlace, std::less<>> places_;
};

} // namespace velmira
