// Looking ahead of the script for the pictures it will load. At each turn of a waiting
// loop the engine asks it to look at the line the script runs and those after it (in the
// deepest script running); the pictures named by the `img` lines there that are not read
// yet are read from the archives on this thread and handed to the picture cache, whose
// decoding runs on a worker thread of the platform's. The worker runs while pictures wait
// and ends when none does. In a headless run a started thread runs until it ends before
// the start returns, so the pictures are decoded at the same virtual moment in every run.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/threads.h"

namespace velmira {

class ArchiveIndex;
class PictureCache;
struct ScriptFile;
class ScriptState;

class PicturePrefetch {
  public:
    // Lines looked at past the script's position, and pictures read at one look.
    static constexpr uint32_t kLookAheadLines = 64;
    static constexpr int kPicturesAtOnce = 4;
    // A picture file larger than this is left to its load (a wait's turn reads the file).
    static constexpr uint64_t kMaxFileBytes = uint64_t{16} << 20;

    PicturePrefetch(const ArchiveIndex& archives, platform::Threads& threads,
                    const ScriptState& script, PictureCache& cache)
        : archives_(archives), threads_(threads), script_(script), cache_(cache) {}
    // Waits for the worker.
    ~PicturePrefetch();
    PicturePrefetch(const PicturePrefetch&) = delete;
    PicturePrefetch& operator=(const PicturePrefetch&) = delete;

    // Looks ahead of the script's position, unless it did at this position already. The
    // lines are read as the script reads them: a GOTO, LOAD, EXIT or QUIT ends the look
    // (what follows is not what runs next). A definition file's pictures (its base, face
    // and overlays for the frame the line selects) count as the line's; a name that no
    // member carries (a colour) is passed by.
    void lookAhead();

  private:
    // Reads the member of a picture not held yet and hands it to the cache; false when
    // nothing was read.
    bool request(std::string_view name);
    void startWorker();

    const ArchiveIndex& archives_;
    platform::Threads& threads_;
    const ScriptState& script_;
    PictureCache& cache_;
    std::unique_ptr<platform::Thread> worker_;
    // Where the last look stood.
    const ScriptFile* lookedFile_ = nullptr;
    uint32_t lookedLine_ = UINT32_MAX;
};

} // namespace velmira
