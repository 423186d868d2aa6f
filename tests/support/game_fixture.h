// Small games built by tests: a temporary folder with data/*.dat archives and loose
// files, removed again when the fixture goes.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/encoding.h"
#include "resource/archive_writer.h"

namespace velmira::test {

// Shift-JIS bytes of a UTF-8 text, with every "\n" turned into CR LF (game text files).
inline std::string gameText(std::string_view utf8) {
    std::string out;
    for (char c : platform::utf8ToSjis(utf8)) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

inline std::vector<uint8_t> bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

class TempGame {
  public:
    TempGame() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "velmira-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
        dir_ = pattern + '/';
        std::filesystem::create_directories(dir_ + "data");
    }
    ~TempGame() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    TempGame(const TempGame&) = delete;
    TempGame& operator=(const TempGame&) = delete;

    const std::string& dir() const { return dir_; }
    std::string dataFolder() const { return dir_ + "data/"; }
    std::string saveFolder() const { return dir_ + "save/"; }

    bool addArchive(const std::string& fileName, uint32_t revision,
                    const std::vector<ArchiveMember>& members) const {
        return writeArchiveFile(dataFolder() + fileName, revision, members);
    }
    // A file under the game folder, e.g. "data/script/start.txt" or "timeline.txt".
    void writeFile(const std::string& relative, std::string_view content) const {
        const std::filesystem::path path = dir_ + relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(content.data(), static_cast<std::streamsize>(content.size()));
    }

    // The members of a minimal configuration: config\config.txt naming system.txt.
    static std::vector<ArchiveMember> config(std::string_view systemTxtUtf8) {
        return {
            {"config\\config.txt", bytes(gameText("system.txt\n")), 1},
            {"config\\system.txt", bytes(gameText(systemTxtUtf8)), 1},
        };
    }

  private:
    std::string dir_;
};

// What a test game holds besides its start script: the configuration's title, screen size
// (the engine's own screens are laid out for 800 x 600) and single-instance identity,
// further configuration lines and further members. Set what differs:
//   GameSetup().title("頁").config("[Define.Speaker]\n老人=1\n").member("img\\a.png", png)
class GameSetup {
  public:
    GameSetup& title(std::string_view utf8) {
        title_ = utf8;
        return *this;
    }
    GameSetup& size(int32_t width, int32_t height) {
        width_ = width;
        height_ = height;
        return *this;
    }
    GameSetup& productId(std::string_view id) {
        productId_ = id;
        return *this;
    }
    // Further lines of system.txt (UTF-8, each ending in "\n").
    GameSetup& config(std::string_view utf8) {
        moreConfig_ += utf8;
        return *this;
    }
    GameSetup& member(std::string name, std::vector<uint8_t> data, uint8_t key = 1) {
        members_.push_back({std::move(name), std::move(data), key});
        return *this;
    }

    // The configuration file's text (UTF-8).
    std::string systemText() const {
        std::string text = "[System.Info]\nTitle=" + title_ +
                           "\n[System.Setting]\nScreenWidth=" + std::to_string(width_) +
                           "\nScreenHeight=" + std::to_string(height_) + "\n";
        if (!productId_.empty()) text += "ProductID=" + productId_ + "\n";
        return text + moreConfig_;
    }
    const std::vector<ArchiveMember>& members() const { return members_; }

  private:
    std::string title_ = "テスト";
    int32_t width_ = 800;
    int32_t height_ = 600;
    std::string productId_;
    std::string moreConfig_;
    std::vector<ArchiveMember> members_;
};

// A game with this start script (UTF-8): "system.dat" holding the configuration the setup
// describes, script\start.txt and the setup's own members.
inline void addGame(const TempGame& game, std::string_view startUtf8,
                    const GameSetup& setup = GameSetup()) {
    std::vector<ArchiveMember> members = TempGame::config(setup.systemText());
    members.push_back({"script\\start.txt", bytes(gameText(startUtf8)), 1});
    members.insert(members.end(), setup.members().begin(), setup.members().end());
    if (!game.addArchive("system.dat", 1, members))
        throw std::runtime_error("cannot write the test game's archive");
}

} // namespace velmira::test
