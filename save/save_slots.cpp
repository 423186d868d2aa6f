/*
 * Keeps fifty saved games as files in the save folder and moves the running game into and out of
 * them. A save flushes the flag and read-mark stores, builds a fresh header and a body through
 * recordSavedGame, joins them and hands the whole file to the folder. A load reads the file back,
 * checks its size and runs the same recordSavedGame over a reading container, so both directions
 * share one section order. Every save and load, including one of a refused slot number, ends by
 * telling the observer. slotProblemOf turns system errors into the SlotProblem values the notices
 * explain.
 */
#include "save/save_slots.h"

#include <cerrno>
#include <cstdio>

#include "audio/sound_channels.h"
#include "graphics/layers.h"
#include "resource/record_container.h"
#include "resource/save_folder.h"
#include "save/read_mark_store.h"
#include "save/save_observer.h"
#include "save/save_time.h"
#include "script/script_state.h"
#include "text/history.h"

namespace velmira {

// One routine serves both directions: body's mode decides whether each owner writes or reads, so
// adding, dropping or moving a section here changes the format for saving and loading alike.
void recordSavedGame(RecordContainer& body, SavedGame& game) {
    body.section("Data_Script", [&](RecordContainer& c) { game.script.record(c); });
    body.section("Data_Sound", [&](RecordContainer& c) { game.sound.record(c); });
    body.section("Data_Anime", [&](RecordContainer& c) { game.layers.record(c); });
    body.section("Data_Flags", [&](RecordContainer& c) { game.script.flags().record(c); });
    body.section("Data_Log", [&](RecordContainer& c) { game.history.record(c); });
}

SlotProblem slotProblemOf(const std::error_code& reason) {
    if (!reason) return SlotProblem::None;
    // default_error_condition maps a platform error code onto the generic errno conditions, so the
    // comparisons below hold whichever category the folder reported in.
    const std::error_condition why = reason.default_error_condition();
    if (why == std::errc::no_space_on_device) return SlotProblem::NoSpace;
#ifdef EDQUOT
    if (why == std::error_condition(EDQUOT, std::generic_category())) return SlotProblem::NoSpace;
#endif
    if (why == std::errc::file_too_large) return SlotProblem::FileTooLarge;
    if (why == std::errc::read_only_file_system) return SlotProblem::ReadOnly;
    if (why == std::errc::permission_denied || why == std::errc::operation_not_permitted)
        return SlotProblem::NoPermission;
    // A folder missing, a file where the folder should be, or a link refused there.
    if (why == std::errc::no_such_file_or_directory || why == std::errc::not_a_directory ||
        why == std::errc::too_many_symbolic_link_levels)
        return SlotProblem::NoFolder;
    return SlotProblem::Failed;
}

SaveSlots::SaveSlots(const SaveFolder& folder, platform::Calendar& calendar, SavedGame game,
                     SaveObserver& observer)
    : folder_(folder), calendar_(calendar), game_(game), observer_(observer) {}

std::string SaveSlots::fileName(int32_t slot) {
    // The empty name is the only sign of a bad slot number, and every caller below checks it.
    if (slot < 0 || slot >= kSlotCount) return {};
    // Slot 7 gives "savedata.007"; the 16 bytes hold the longest name, "savedata.049", with its
    // zero byte.
    char name[16];
    std::snprintf(name, sizeof name, "savedata.%03d", static_cast<int>(slot));
    return name;
}

void SaveSlots::fillHeader(SlotHeader& header, std::string_view memo) {
    // Resetting first clears the protect flag, the reserved bytes and any old text, so only what
    // is set below differs from zero.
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

SlotResult SaveSlots::writeSlot(int32_t slot, const SlotHeader& header,
                                const std::vector<uint8_t>& body) const {
    const std::string name = fileName(slot);
    // An empty body is refused as well, so this never writes a header alone.
    if (name.empty() || body.empty()) return {SlotProblem::Failed};
    std::vector<uint8_t> file;
    file.reserve(SlotHeader::kSize + body.size());
    // The header's kSize bytes come first and the body follows them, which is the offset loadFile
    // starts reading from.
    file.insert(file.end(), header.bytes().begin(), header.bytes().end());
    file.insert(file.end(), body.begin(), body.end());
    std::error_code reason;
    if (folder_.write(name, file, &reason)) return {};
    // A failure without a reason of the system's still failed.
    const SlotProblem problem = slotProblemOf(reason);
    return {problem == SlotProblem::None ? SlotProblem::Failed : problem};
}

SlotResult SaveSlots::save(int32_t slot, std::string_view memo) {
    // Starts as failed, so a slot outside 0-49 skips all the work yet still reaches the observer
    // with false.
    SlotResult result{SlotProblem::Failed};
    if (!fileName(slot).empty()) {
        // What the player did up to here is on the disk with the save.
        game_.script.flags().flush();
        if (game_.readMarks) game_.readMarks->save();
        SlotHeader header;
        fillHeader(header, memo);
        drawThumbnail(header);
        result = writeSlot(slot, header, buildBody());
    }
    observer_.saved(slot, bool(result));
    return result;
}

SlotResult SaveSlots::load(int32_t slot) {
    const std::string name = fileName(slot);
    SlotResult result;
    std::vector<uint8_t> file;
    std::error_code reason;
    if (name.empty()) {
        // A slot number outside 0-49 is reported as holding no game rather than as a fault of the
        // disk.
        result.problem = SlotProblem::NoSaveData;
    } else if (!folder_.read(name, file, kMaxFileBytes + 1, &reason)) {
        const SlotProblem problem = slotProblemOf(reason);
        // No file, or no folder to hold one: there is no game to load.
        result.problem = problem == SlotProblem::NoFolder || problem == SlotProblem::None
                             ? SlotProblem::NoSaveData
                             : problem;
    } else if (file.size() > kMaxFileBytes || !loadFile(std::move(file))) {
        // A file that is too large, or one loadFile rejects because it is empty, is reported as
        // damaged rather than missing.
        result.problem = SlotProblem::Damaged;
    }
    // ok is true only when the problem stayed None.
    observer_.loaded(slot, bool(result));
    return result;
}

bool SaveSlots::loadFile(std::vector<uint8_t> file) {
    // Checked again here because loadFile is public and can be called without load()'s checks.
    if (file.empty() || file.size() > kMaxFileBytes) return false;
    // The body is read where it lies in the file's bytes: a slot is held once.
    RecordContainer body = RecordContainer::forReading(std::move(file), SlotHeader::kSize);
    recordSavedGame(body, game_);
    return true;
}

void SaveSlots::loadBody(std::vector<uint8_t> body) {
    // A bare body is read from its first byte, unlike loadFile, which skips kSize header bytes.
    RecordContainer sections = RecordContainer::forReading(std::move(body));
    recordSavedGame(sections, game_);
}

bool SaveSlots::readHeader(int32_t slot, SlotHeader& header) const {
    const std::string name = fileName(slot);
    std::vector<uint8_t> bytes;
    // Only the header's size is asked for, so showing a slot does not read its body.
    if (name.empty() || !folder_.read(name, bytes, SlotHeader::kSize)) return false;
    // assign accepts a shorter read and leaves the missing bytes 0.
    header.assign(bytes.data(), bytes.size());
    return true;
}

bool SaveSlots::rewriteHeader(int32_t slot, const SlotHeader& header) const {
    const std::string name = fileName(slot);
    // Only the header's bytes are handed over; the folder is left to keep the body that follows
    // them.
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
