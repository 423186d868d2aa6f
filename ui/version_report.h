// The version report: what the settings dialog's version page shows of the game, the
// engine and the machine, and the text its copy button puts on the clipboard for a
// support mail. Pure functions of the facts handed in; every text is UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_facts.h"

namespace velmira {

struct VersionFacts {
    // The game's, from the engine settings.
    std::string title, vendor, version, date;
    // The engine's compile date as the compiler writes it ("Jun 15 2004").
    std::string compileDate;
    platform::HostFacts system;
    // Buttons of pad 0; 0: no pad plugged in.
    int32_t padButtons = 0;
    // The sound output plays; movies can be played.
    bool soundAvailable = false;
    bool moviesAvailable = false;
};

// "Jun 15 2004" -> "2004/06/15" (year/month/day, the day as written); "?" when the month
// is none of "Jan" ... "Dec".
std::string buildDate(std::string_view compileDate);

// "%d MB" of the physical memory, "%d GB" from 1024 MB up; empty when unknown.
std::string memoryText(uint64_t bytes);
// "%u MB", to the nearest megabyte; empty when unknown.
std::string videoMemoryText(uint64_t bytes);
// "接続済み （%d ボタン）", or empty without a pad.
std::string padStatusText(int32_t buttons);
// One line per capability the machine lacks (MMX, sound output, movies), each ended by
// a line feed; empty when nothing is missing.
std::string missingCapabilitiesText(const VersionFacts& facts);

struct VersionRow {
    std::string label; // "作品名 ："
    std::string value;
};

// The version page's three groups of rows.
struct VersionRows {
    std::vector<VersionRow> product; // 製品バージョン
    std::vector<VersionRow> engine;  // システムバージョン
    std::vector<VersionRow> machine; // システム情報; the pad's row is kPadRow
};
inline constexpr size_t kPadRow = 5;

VersionRows versionRows(const VersionFacts& facts);

// The clipboard text: a heading, a line of 64 "-", the sections "[System version]",
// "[Product info]" and "[System info]" each after an empty line, and a closing line of
// 64 "-"; lines apart by CR LF.
std::string versionReportText(const VersionFacts& facts);

} // namespace velmira
