// A small game for the save/load screen: two pages, "a" and "b", whose text is out at once,
// and the screens' thirteen pictures in plain colours. Where its timelines click.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "graphics/png_test_util.h"
#include "resource/preferences.h"
#include "resource/save_folder.h"
#include "support/game_fixture.h"
#include "ui/save_screen.h"

namespace velmira::test {

inline std::vector<uint8_t> plainPng(int w, int h, Rgba colour) {
    return rgbaPng(w, h, [&](int, int) { return colour; });
}

inline void addSlotGame(const TempGame& game,
                        std::string_view script = "a\n\nb\n\n.wait 1000000\n") {
    GameSetup setup;
    setup.title("保存画面");
    for (const char* mode : {"save", "load"}) {
        const std::string p = std::string("img\\sys_") + mode + "_";
        setup.member(p + "base.png", plainPng(800, 600, {10, 0, 109, 200}))
            .member(p + "empty.png", plainPng(104, 78, {40, 40, 40, 255}))
            .member(p + "ok.png", plainPng(110, 36, {0, 120, 0, 255}))
            .member(p + "del.png", plainPng(110, 36, {120, 0, 0, 255}))
            .member(p + "back.png", plainPng(110, 36, {0, 0, 120, 255}))
            .member(p + "cursor.png", plainPng(108, 82, {255, 255, 0, 80}));
    }
    setup.member("img\\sys_save_quick.png", plainPng(30, 22, {255, 160, 0, 255}));
    addGame(game, script, setup);
    UserPreferences preferences;
    preferences.textSpeedUnread = 4;
    ASSERT_TRUE(preferences.save(SaveFolder(game.saveFolder())));
}

// Timeline clicks: a slot's cell, the buttons, the protect box and the memo line.
inline std::string clickAt(Point p) {
    return "click " + std::to_string(p.x) + " " + std::to_string(p.y);
}
inline std::string clickCell(int32_t slot) {
    const Point c = SaveLoadScreen::cell(slot);
    return clickAt({c.x + 52, c.y + 39});
}
inline const std::string kClickOk = clickAt({445, 560}), kClickDelete = clickAt({575, 560}),
                         kClickProtect = clickAt({157, 562}), kClickMemo = clickAt({400, 530});

// One step every 200 ms from 1000 ms on.
inline std::string steps(std::initializer_list<std::string> list) {
    std::string t;
    uint32_t ms = 1000;
    for (const std::string& step : list) {
        t += std::to_string(ms) + " " + step + "\n";
        ms += 200;
    }
    return t;
}

} // namespace velmira::test
