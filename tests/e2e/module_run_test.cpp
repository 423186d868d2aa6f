// The program without its movie module, or with one that cannot be loaded: it says why
// once on the trace, every movie line goes on at once, and the game plays to its end. The
// program is copied alone into a folder of its own, so that it looks for its modules
// there, as an installed program looks in its private folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "resource/temp_dir.h"
#include "support/game_fixture.h"
#include "support/run_command.h"

namespace velmira::test {
namespace {

namespace fs = std::filesystem;

TEST(Modules, WithoutAMovieModuleTheProgramSaysWhyOnceAndPlaysOn) {
    TempGame game;
    addGame(game, ".movie movie\\dawn.ogv\n.movie movie\\dawn.ogv\nここまで。\n.wait 100\n");
    fs::create_directories(game.dir() + "movie");
    fs::copy_file(std::string(VELMIRA_BUILD_DIR) + "/movie/dawn.ogv",
                  game.dir() + "movie/dawn.ogv");
    const fs::path module = fs::path(VELMIRA_BUILD_DIR) / "velmira-gstreamer.so";

    struct Case {
        const char* name;
        const char* beside; // what lies beside the program as its module: "", "module", "junk"
        const char* said;   // the trace's one line about the module ("": none)
    };
    const Case cases[] = {
        {"no module", "", "movies: velmira-gstreamer.so is not installed (looked in "},
        {"not a shared object", "junk", "velmira-gstreamer.so: "},
        {"the module", "module", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        const fs::path program = fs::path(folder.path()) / "velmira";
        fs::copy_file(VELMIRA_BINARY_PATH, program);
        const std::string beside = c.beside;
        if (beside == "module")
            fs::create_symlink(module, program.parent_path() / module.filename());
        if (beside == "junk") // any file that is not a shared object
            fs::copy_file(std::string(VELMIRA_SOURCE_DIR) + "/README.md",
                          program.parent_path() / module.filename());
        const ProgramRun run =
            runProgram({program.string(), "--headless", "--trace", "--max-ms", "1000", game.dir()});
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(occurrences(run.errors, "run ended: quit, shutdown ran"), 1u) << run.errors;
        if (*c.said) {
            EXPECT_EQ(occurrences(run.errors, "movies: "), 1u) << run.errors;
            EXPECT_EQ(occurrences(run.errors, c.said), 1u) << run.errors;
            EXPECT_EQ(occurrences(run.errors, "cannot be played: this machine plays no movies"), 2u)
                << run.errors;
        } else {
            // The movie's name as it was found: from the working directory or the game's.
            EXPECT_EQ(occurrences(run.errors, "movies: "), 0u) << run.errors;
            EXPECT_EQ(occurrences(run.errors, "dawn.ogv\" opened"), 1u) << run.errors;
        }
    }
}

} // namespace
} // namespace velmira::test
