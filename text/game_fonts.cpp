#include "text/game_fonts.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "resource/archive.h"
#include "resource/config.h"
#include "resource/member_limits.h"

namespace velmira {

void loadGameFonts(const ConfigStore& config, const ArchiveIndex& archives,
                   platform::FontEngine& engine) {
    SectionView section;
    if (!config.select(section, "Define", "Font")) return;
    // Only the engine's three faces are looked up; other keys of the section stay unread.
    // A file that several faces name is read once (the same stamp: the same bytes), and
    // the faces share its bytes: at most three fonts of kMaxFontMemberBytes are held.
    struct FontFile {
        MemberStamp stamp;
        std::shared_ptr<const std::vector<uint8_t>> data; // null: it could not be read
    };
    std::vector<FontFile> files;
    for (const char* face :
         {platform::kFaceGothic, platform::kFacePGothic, platform::kFacePMincho}) {
        const std::string file = section.getString(face, "");
        // Only members of the game's font folder: a name that would leave the game's data
        // is refused (and traced) by the reader below, never read.
        if (file.empty()) continue;
        MemberStamp stamp;
        const bool stamped = archives.stamp("font", file, stamp);
        const auto known = std::find_if(files.begin(), files.end(),
                                        [&](const FontFile& f) { return f.stamp == stamp; });
        if (stamped && known != files.end()) {
            if (known->data) engine.setFaceData(face, known->data);
            continue;
        }
        // Read also when the stamp failed, so that the reader traces why it cannot open.
        ArchiveReader reader(archives);
        auto data = std::make_shared<std::vector<uint8_t>>();
        const bool read = reader.open("font", file) && reader.readAll(*data, kMaxFontMemberBytes);
        if (stamped) files.push_back({std::move(stamp), read ? data : nullptr});
        if (read) engine.setFaceData(face, std::move(data));
    }
}

} // namespace velmira
