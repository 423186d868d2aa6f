#include "save/save_slots.h"

#include <cstdio>

#include "audio/sound_channels.h"
#include "graphics/layers.h"
#include "resource/record_container.h"
#include "resource/save_folder.h"
#include "save/read_mark_store.h"
#include "save/save_time.h"
#include "script/script_runner.h"
#include "text/backlog.h"
#include "ui/engine_observer.h"

namespace velmira {

void recordSavedGame(RecordContainer& body, SavedGame& game) {
    body.section("Data_Script", [&](RecordContainer& c) { game.script.record(c); });
    body.section("Data_Sound", [&](RecordContainer& c) { game.sound.record(c); });
    body.section("Data_Anime", [&](RecordContainer& c) { game.layers.record(c); });
    body.section("Data_Flags", [&](RecordContainer& c) { game.script.flags().record(c); });
    body.section("Data_Log", [&](RecordContainer& c) { game.backlog.record(c); });
}

SaveSlots::SaveSlots(const SaveFolder& folder, platform::Calendar& calendar, SavedGame game,
                     EngineObserver& observer)
    : folder_(folder), calendar_(calendar), game_(game), observer_(observer) {}

std::string SaveSlots::fileName(int32_t slot) {
    if (slot < 0 || slot >= kSlotCount) return {};
    char name[16];
    std::snprintf(name, sizeof name, "savedata.%03d", static_cast<int>(slot));
    return name;
}

void SaveSlots::fillHeader(SlotHeader& header, std::string_view memo) {
    header = SlotHeader();
    // A game without the counter gets 0, and no trace line for it.
    FlagStore& flags = game_.script.flags();
    header.setCounter(flags.isDefined(kDeathCountVariable) ? flags.lookup(kDeathCountVariable) : 0);
    const platform::LocalTime now = calendar_.now();
    header.setSavedAt(fileTimeOf(now));
    header.setText(SlotHeader::Line::Date, dateLine(now));
    header.setText(SlotHeader::Line::Chapter,
                   game_.script.chapterDate() + " " + game_.script.chapterName());
    header.setText(SlotHeader::Line::Memo, memo);
}

std::vector<uint8_t> SaveSlots::buildBody() {
    RecordContainer body;
    recordSavedGame(body, game_);
    return body.bytes();
}

bool SaveSlots::writeSlot(int32_t slot, const SlotHeader& header,
                          const std::vector<uint8_t>& body) const {
    const std::string name = fileName(slot);
    if (name.empty() || body.empty()) return false;
    std::vector<uint8_t> file;
    file.reserve(SlotHeader::kSize + body.size());
    file.insert(file.end(), header.bytes().begin(), header.bytes().end());
    file.insert(file.end(), body.begin(), body.end());
    return folder_.write(name, file);
}

bool SaveSlots::save(int32_t slot, std::string_view memo) {
    bool saved = false;
    if (!fileName(slot).empty()) {
        // What the player did up to here is on the disk with the save.
        game_.script.flags().flush();
        if (game_.readMarks) game_.readMarks->save();
        SlotHeader header;
        fillHeader(header, memo);
        drawThumbnail(header);
        saved = writeSlot(slot, header, buildBody());
    }
    observer_.saved(slot, saved);
    return saved;
}

bool SaveSlots::load(int32_t slot) {
    const std::string name = fileName(slot);
    std::vector<uint8_t> file;
    const bool loaded = !name.empty() && folder_.read(name, file, kMaxFileBytes + 1) &&
                        file.size() <= kMaxFileBytes && loadFile(std::move(file));
    observer_.loaded(slot, loaded);
    return loaded;
}

bool SaveSlots::loadFile(std::vector<uint8_t> file) {
    if (file.empty() || file.size() > kMaxFileBytes) return false;
    // The body is read where it lies in the file's bytes: a slot is held once.
    RecordContainer body = RecordContainer::forReading(std::move(file), SlotHeader::kSize);
    recordSavedGame(body, game_);
    return true;
}

bool SaveSlots::readHeader(int32_t slot, SlotHeader& header) const {
    const std::string name = fileName(slot);
    std::vector<uint8_t> bytes;
    if (name.empty() || !folder_.read(name, bytes, SlotHeader::kSize)) return false;
    header.assign(bytes.data(), bytes.size());
    return true;
}

bool SaveSlots::rewriteHeader(int32_t slot, const SlotHeader& header) const {
    const std::string name = fileName(slot);
    return !name.empty() &&
           folder_.overwriteStart(
               name, std::vector<uint8_t>(header.bytes().begin(), header.bytes().end()),
               kMaxFileBytes);
}

bool SaveSlots::remove(int32_t slot) const {
    const std::string name = fileName(slot);
    return !name.empty() && folder_.remove(name);
}

} // namespace velmira
