// Whether a folder holds a game at all, asked before anything is started so that a wrong
// folder is an error the player reads rather than a black window.
#pragma once

#include <string>

namespace velmira {

// What the game folder lacks, as the end of a sentence ("it has no data/ folder", "there
// is no such folder"); empty
// when it holds a game: a folder data/ with an archive (*.dat, any case) or the loose
// start script data/script/start.txt. Whether the archives hold a start script is the
// engine's to find out. gameFolder ends with "/" (or is empty: the current folder).
std::string whatGameFolderLacks(const std::string& gameFolder);

} // namespace velmira
