// velmira-tool save-info [--thumbnail OUT.png] FILE: a slot file's header and every entry
// of its five sections in readable UTF-8, for players and authors looking into a save.
// The file is read as the engine reads it (descrambled, at most the engine's bound); a
// broken file is shown as far as it is whole, and the first broken entry is named.
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/encoding.h"
#include "platform/headless/png_writer.h"
#include "resource/byte_order.h"
#include "resource/record_container.h"
#include "resource/save_folder.h"
#include "save/save_slots.h"
#include "save/save_time.h"
#include "save/slot_header.h"
#include "tools/commands.h"

namespace velmira::tool {
namespace {

// The keys whose values are texts (with their zero byte); every other value is a number
// or, for "Flags", the local flag array.
bool isTextKey(std::string_view key) {
    for (std::string_view prefix : {"Chapter", "Name", "PathVO", "Text", "Voice"})
        if (key.starts_with(prefix)) return true;
    return false;
}

std::string quoted(std::string_view sjis) {
    return "\"" + platform::sjisToUtf8(sjis) + "\"";
}

// Walks the entries in file order, by the rules of the engine's index: a name longer
// than 1048576 bytes or an entry running past the end stops the walk. visit(key, value,
// size); false when the walk stopped early.
template <typename Visit> bool walk(const std::vector<uint8_t>& bytes, Visit&& visit) {
    size_t at = 0;
    while (at < bytes.size()) {
        if (bytes.size() - at < 4) return false;
        const uint32_t nameSize = readLe32(bytes.data() + at);
        if (nameSize > RecordContainer::kMaxNameBytes || bytes.size() - at - 4 < nameSize + 4ull)
            return false;
        const std::string_view key(reinterpret_cast<const char*>(bytes.data() + at + 4), nameSize);
        const uint32_t size = readLe32(bytes.data() + at + 4 + nameSize);
        const size_t value = at + 8 + nameSize;
        if (bytes.size() - value < size) return false;
        visit(key, bytes.data() + value, size);
        at = value + size;
    }
    return true;
}

void printValue(std::string_view key, const uint8_t* value, uint32_t size) {
    const std::string name = platform::sjisToUtf8(key);
    if (isTextKey(key)) {
        std::string_view text(reinterpret_cast<const char*>(value), size);
        text = text.substr(0, text.find('\0'));
        std::printf("  %s = %s\n", name.c_str(), quoted(text).c_str());
    } else if (key == "Flags" && size % 4 == 0) {
        int shown = 0;
        for (uint32_t slot = 0; slot < size / 4; ++slot) {
            const int32_t v = static_cast<int32_t>(readLe32(value + slot * 4));
            if (v == 0) continue;
            std::printf("  L%03u = %" PRId32 "\n", slot, v);
            ++shown;
        }
        std::printf("  Flags: %u values, %d of them not 0\n", size / 4, shown);
    } else if (size == 1) {
        std::printf("  %s = %u\n", name.c_str(), static_cast<unsigned>(value[0]));
    } else if (size == 4) {
        std::printf("  %s = %" PRId32 "\n", name.c_str(), static_cast<int32_t>(readLe32(value)));
    } else {
        std::printf("  %s = (%u bytes)\n", name.c_str(), size);
    }
}

} // namespace

int runSaveInfo(const Args& args) {
    if (args.operands.size() != 1) return kExitUsage;
    const std::string& filePath = args.operands[0];
    const std::string* thumbnail = args.value("thumbnail");
    const std::string thumbnailPath = thumbnail != nullptr ? *thumbnail : std::string();

    const std::filesystem::path path(filePath);
    std::string folder = path.parent_path().string();
    folder = folder.empty() ? "./" : folder + "/";
    std::vector<uint8_t> file;
    if (!SaveFolder(folder).read(path.filename().string(), file, SaveSlots::kMaxFileBytes + 1) ||
        file.empty()) {
        std::fprintf(stderr, "velmira-tool save-info: cannot read %s, or it is empty\n",
                     filePath.c_str());
        return kExitFailure;
    }
    if (file.size() > SaveSlots::kMaxFileBytes) {
        std::fprintf(stderr, "velmira-tool save-info: %s is larger than a save can be\n",
                     filePath.c_str());
        return kExitFailure;
    }

    SlotHeader header;
    header.assign(file.data(), file.size());
    const platform::LocalTime t = localTimeOfFileTime(header.savedAt());
    std::printf("saved: %04d-%02d-%02d %02d:%02d:%02d.%03d\n", t.year, t.month, t.day, t.hour,
                t.minute, t.second, t.millisecond);
    std::printf("protected: %s\n", header.isProtected() ? "yes" : "no");
    std::printf("counter: %" PRId32 "\n", header.counter());
    std::printf("date line: %s\n", quoted(header.text(SlotHeader::Line::Date)).c_str());
    std::printf("chapter line: %s\n", quoted(header.text(SlotHeader::Line::Chapter)).c_str());
    std::printf("memo: %s\n", quoted(header.text(SlotHeader::Line::Memo)).c_str());

    bool whole = file.size() >= SlotHeader::kSize;
    if (!whole) std::printf("the header is cut short: %zu bytes\n", file.size());
    const std::vector<uint8_t> body(file.begin() + std::min(file.size(), SlotHeader::kSize),
                                    file.end());
    const bool bodyWhole =
        walk(body, [&](std::string_view key, const uint8_t* value, uint32_t size) {
            std::printf("[%s] %u bytes\n", platform::sjisToUtf8(key).c_str(), size);
            const std::vector<uint8_t> section(value, value + size);
            if (!walk(section, printValue)) {
                std::printf("  the entries end in a broken one\n");
                whole = false;
            }
        });
    if (!bodyWhole) {
        std::printf("the body ends in a broken entry\n");
        whole = false;
    }

    if (!thumbnailPath.empty()) {
        std::string error;
        if (!platform::writeBgr24Png(thumbnailPath, SlotHeader::kThumbnailWidth,
                                     SlotHeader::kThumbnailHeight, header.thumbnailPixels(),
                                     SlotHeader::kThumbnailWidth * 3, &error)) {
            std::fprintf(stderr, "velmira-tool save-info: %s\n", error.c_str());
            return kExitFailure;
        }
    }
    // A broken file was shown as far as it goes; the status says it was not all there.
    return whole ? kExitOk : kExitFailure;
}

} // namespace velmira::tool
