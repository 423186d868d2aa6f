// Whether a folder holds a game at all, asked before anything is started so that a wrong
// folder is an error the player reads rather than a black window.
#pragma once

#include <string>
#include <vector>

namespace velmira {

struct GameFolderCheck {
    // Why the folder cannot be played, as the end of a sentence that starts with the
    // folder ("holds no game: there is no such folder", "cannot be read (Permission
    // denied)"); empty when it holds a game: a folder data/ with an archive (*.dat, any
    // case) that can be mounted, or the loose start script data/script/start.txt. Whether
    // the archives hold a start script is the engine's to find out.
    std::string problem;
    // The archives of data/ that cannot be mounted, each named with why
    // ("data/system.dat cannot be read (Permission denied)", "data/extra.dat is not a
    // game archive"), in name order. The game may still be played without them.
    std::vector<std::string> unusableArchives;
    // The archives that can be mounted ("data/system.dat"), in name order.
    std::vector<std::string> archives;
    // Why the game will not run as its configuration says, as the end of a sentence that
    // starts with the folder; empty when the configuration is where it is read first: no
    // config\config.txt at all (the defaults are used), or one that only an archive other
    // than system.dat holds (the window was made from the defaults before it is mounted).
    std::string configurationProblem;
};

// gameFolder ends with "/" (or is empty: the current folder).
GameFolderCheck checkGameFolder(const std::string& gameFolder);

} // namespace velmira
