// The save/load screen through the velmira program, headless: a game saved into slot 5 on
// the save screen is loaded from the load screen by a second run over the same save folder,
// which leaves the page it was on and shows the saved page again. The run report tells it all.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

#include "support/game_fixture.h"
#include "support/run_command.h"
#include "support/slot_game.h"

namespace velmira::test {
namespace {

// The report lines of a run over game (standard error), without their times.
std::vector<std::string> reportOf(const TempGame& game, const std::string& timelineText) {
    game.writeFile("timeline.txt", timelineText);
    const CommandRun run = runCommand(std::string(VELMIRA_BINARY_PATH) +
                                      " --headless --trace --max-ms 5000 --timeline " + game.dir() +
                                      "timeline.txt " + game.dir() + " 2>&1 >/dev/null");
    EXPECT_EQ(run.status, 0) << run.out;
    std::vector<std::string> lines;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);) {
        const size_t colon = line.find("ms: ");
        if (line.starts_with("headless ") && colon != std::string::npos)
            lines.push_back(line.substr(colon + 4));
    }
    return lines;
}

// The lines from the first one that starts with `from`, through the first one after it
// that starts with `to`.
std::vector<std::string> between(const std::vector<std::string>& lines, std::string_view from,
                                 std::string_view to) {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        if (out.empty() && !line.starts_with(from)) continue;
        out.push_back(line);
        if (out.size() > 1 && line.starts_with(to)) break;
    }
    return out;
}

TEST(SaveScreenRun, ASaveMadeOnTheSaveScreenLoadsInTheNextRun) {
    TempGame game;
    addSlotGame(game);
    const auto saving =
        reportOf(game, steps({"click 10 10", "key Home", clickCell(5), kClickOk, "key Escape"}));
    EXPECT_EQ(between(saving, "screen", "screen closed"),
              (std::vector<std::string>{"screen save opened", "saved slot 5", "screen closed"}));

    const auto loading = reportOf(game, steps({"key End", clickCell(5), kClickOk}));
    EXPECT_EQ(between(loading, "screen", "message \"b\""),
              (std::vector<std::string>{"screen load opened", "loaded slot 5", "screen closed",
                                        "message left", "message \"b\""}));
}

} // namespace
} // namespace velmira::test
