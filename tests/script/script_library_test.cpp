// Script files read through the library: their labels, and a file that cannot be held.
#include "script/script_library.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "resource/member_limits.h"
#include "resource/trace.h"
#include "support/address_space.h"
#include "support/game_fixture.h"

namespace velmira {
namespace {

TEST(ScriptLibrary, AFileWhoseLabelsCannotBeHeldIsMissing) {
    if (!test::kAddressSpaceLimitWorks) GTEST_SKIP() << "no address space limit under sanitizers";
    // 262144 labels in 2 MiB: their index costs far more than the text and its lines.
    std::string labels;
    char line[16];
    for (int i = 0; labels.size() < (2u << 20); ++i) {
        std::snprintf(line, sizeof line, "#%06x\r", i);
        labels += line;
    }
    test::TempGame game;
    game.writeFile("data/script/labels.txt", labels);
    game.writeFile("data/script/small.txt", "#here\r\ntext\r\n");
    const auto piece = [&] {
        std::string traced;
        Trace trace;
        trace.setSink([&](std::string_view text) { traced += text; });
        ArchiveIndex archives(game.dataFolder(), trace);
        ScriptLibrary library(archives);
        if (library.load("labels.txt") != nullptr) return 1;
        if (traced.find(kMemberOutOfMemory) == std::string::npos) return 2;
        if (traced.find("script\\labels.txt") == std::string::npos) return 3;
        const auto small = library.load("small.txt");
        return small != nullptr && small->labels.at("here") == 1 ? 0 : 4;
    };
    EXPECT_PIECE_WITHIN_HEADROOM(8 << 20, piece, game.dir());
}

} // namespace
} // namespace velmira
