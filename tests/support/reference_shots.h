// Shots of a timeline compared with reference frames kept in tests/data/goldens, pixel for
// pixel. VELMIRA_UPDATE_GOLDENS=1 writes the shots of this run as the new references
// instead (look at them before committing).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/png_decoder.h"
#include "support/engine_run.h"
#include "support/game_fixture.h"

namespace velmira::test {

inline void expectReferenceShots(const TempGame& game, const std::vector<std::string>& shots) {
    const std::string goldens = std::string(VELMIRA_TEST_DATA_DIR) + "/goldens/";
    for (const std::string& shot : shots) {
        SCOPED_TRACE(shot);
        const std::vector<uint8_t> png = timelineShotFile(game, shot);
        ASSERT_FALSE(png.empty()) << "the shot was not written";
        if (std::getenv("VELMIRA_UPDATE_GOLDENS")) {
            std::ofstream(goldens + shot, std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
            continue;
        }
        std::ifstream in(goldens + shot, std::ios::binary);
        const std::vector<uint8_t> goldenPng{std::istreambuf_iterator<char>(in), {}};
        OwnedSurface frame, golden;
        ASSERT_TRUE(decodePng(png.data(), png.size(), frame));
        ASSERT_TRUE(decodePng(goldenPng.data(), goldenPng.size(), golden)) << "no reference";
        EXPECT_TRUE(std::equal(frame.pixels(), frame.pixels() + frame.byteCount(), golden.pixels(),
                               golden.pixels() + golden.byteCount()));
    }
}

} // namespace velmira::test
