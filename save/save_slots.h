// Saved games: slot files "savedata.000" to "savedata.049" in the save folder, slot 0
// being the quick save. A slot file is the 25120-byte header (save/slot_header.h) and a
// body: a record container holding five sections, each a nested container written and
// read by its owner's one routine, in this order -
//
//   Data_Script  the script runner: chapter texts, play time, display mode, positions
//   Data_Sound   the sound channels: ambient sound, music, voice folder, loop flag
//   Data_Anime   the layers: what each of the ten was loaded from, frame and position
//   Data_Flags   the local flags, 4000 bytes
//   Data_Log     the history: its mark and 60 x text, name, voice
//
// Saving replaces the slot file as a whole (SaveFolder::write, platform::replaceFile): a
// crash, a full disk or a second writer never leaves a torn slot, and the previous save
// stays until the new one is complete on the disk. Loading applies the sections in the
// same order and leaves the script to resume at the loaded positions once the running
// script has unwound. A slot file is outside data: see load() for what a broken one does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "graphics/surface.h"
#include "platform/calendar.h"
#include "save/slot_header.h"

namespace velmira {

class History;
class SaveObserver;
class LayerStack;
class ReadMarkStore;
class RecordContainer;
class SaveFolder;
class ScriptState;
class SoundChannels;

// The owners of what a save keeps, and the scene its thumbnail shows.
struct SavedGame {
    ScriptState& script; // Data_Script, and Data_Flags through its flags
    SoundChannels& sound;
    LayerStack& layers;
    History& history;
    const Surface& scene; // the composed scene (SceneBuffer)
    // Written with every save, so that a process killed later keeps what was read up to
    // the save (none: a game without read marks).
    ReadMarkStore* readMarks = nullptr;
};

// The body of a save: the five sections in their order, written or read (as body's mode
// says) by their owners.
void recordSavedGame(RecordContainer& body, SavedGame& game);

// The names of the variables a save looks at, in Shift-JIS: the counter of the header, and
// the scene replay during which the save and load actions are refused.
inline constexpr char kDeathCountVariable[] = "\x8e\x80\x96\x53\x89\xf1\x90\x94"; // 死亡回数
inline constexpr char kSceneReplayVariable[] =
    "\x83\x56\x81\x5b\x83\x93\x89\xf1\x91\x7a"; // シーン回想
// The title of a quick save, "クイックセーブ" (14 bytes and its zero byte).
inline constexpr char kQuickSaveTitle[] =
    "\x83\x4e\x83\x43\x83\x62\x83\x4e\x83\x5a\x81\x5b\x83\x75";

// Why a save or a load of a slot did not happen (None: it did), as the player is told it
// (save/save_notices.h).
enum class SlotProblem : uint8_t {
    None,
    NoSpace,      // the disk, or the player's quota, is full
    FileTooLarge, // past the process's file-size limit
    ReadOnly,     // a read-only file system
    NoPermission, // the folder or file may not be written or read by this player
    NoFolder,     // no save folder: none was usable, or it went away
    NoSaveData,   // a load of a slot that holds no game
    Damaged,      // a slot file that is empty or larger than any save
    Failed,       // anything else the system reported (an input or output error)
};

// The problem a system error of a slot's file stands for.
SlotProblem slotProblemOf(const std::error_code& reason);

// How a save or a load went: true when it happened.
struct SlotResult {
    SlotProblem problem = SlotProblem::None;
    explicit operator bool() const { return problem == SlotProblem::None; }
};

class SaveSlots {
  public:
    static constexpr int32_t kSlotCount = 50;
    static constexpr int32_t kQuickSaveSlot = 0;
    // A slot file larger than this is not read (the engine writes a few tens of KiB).
    static constexpr size_t kMaxFileBytes = size_t{64} << 20;

    // observer hears every save and load of a slot (and whether it worked).
    SaveSlots(const SaveFolder& folder, platform::Calendar& calendar, SavedGame game,
              SaveObserver& observer);

    // "savedata.%03d"; empty for a slot outside 0-49.
    static std::string fileName(int32_t slot);

    // Saves the game into the slot: a fresh header (time, counter, date and chapter lines,
    // memo, thumbnail; not protected) and the five sections; the flag files are brought
    // up to date first. False (with the problem), the slot's file as it was, for a slot
    // outside 0-49 or when the file cannot be written.
    SlotResult save(int32_t slot, std::string_view memo = {});
    // A quick save: slot 0, with the title "クイックセーブ" as its memo line (the date and
    // chapter lines stay those of every save, so the slot still tells when and where).
    SlotResult quickSave() { return save(kQuickSaveSlot, kQuickSaveTitle); }

    // Loads the slot: false (with the problem), nothing changed, for a slot outside 0-49
    // or a file that is missing, cannot be read, is empty or larger than kMaxFileBytes.
    // Otherwise the body is indexed as far as it is whole (a truncated or noisy file loses
    // the entries from the first broken one on), every section found is applied and every
    // section missing leaves its owner to read an empty section (texts empty, numbers
    // unchanged); each owner bounds what it takes (see their record routines). A file of
    // the header alone loads and finds no sections. True then, and the script restarts
    // from what was read.
    SlotResult load(int32_t slot);
    SlotResult quickLoad() { return load(kQuickSaveSlot); }
    // Loads a slot file's bytes (descrambled) as load() does once it has read them.
    bool loadFile(std::vector<uint8_t> file);
    // Applies a body (the five sections, no header) as loadFile() does.
    void loadBody(std::vector<uint8_t> body);

    // The slot's header: the first 25120 bytes (a shorter file leaves the rest 0), each
    // text line cut to 255 bytes. False when the file cannot be opened.
    bool readHeader(int32_t slot, SlotHeader& header) const;
    // Puts header in place of the slot's header, keeping its body: the whole file is
    // replaced at once, as a save is. False, creating nothing, when the file is missing.
    bool rewriteHeader(int32_t slot, const SlotHeader& header) const;
    // Deletes the slot's file; true when it was removed.
    bool remove(int32_t slot) const;

    // The steps of save(), for measuring them: the header's time, counter and text lines;
    // its thumbnail; the body; writing the file.
    void fillHeader(SlotHeader& header, std::string_view memo);
    bool drawThumbnail(SlotHeader& header) const { return header.drawThumbnail(game_.scene); }
    std::vector<uint8_t> buildBody();
    SlotResult writeSlot(int32_t slot, const SlotHeader& header,
                         const std::vector<uint8_t>& body) const;

  private:
    const SaveFolder& folder_;
    platform::Calendar& calendar_;
    SavedGame game_;
    SaveObserver& observer_;
};

} // namespace velmira
