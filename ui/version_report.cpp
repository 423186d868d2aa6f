/*
 * Turns the facts gathered about the game, the engine and the machine into UTF-8 text for two
 * views: the version page's three groups of rows and the CR LF clipboard report. Both views use
 * the same helpers (build date, CPU, memory, VRAM), so they agree on those values. The pad status
 * and the missing capabilities appear only on the page.
 */
#include "ui/version_report.h"

#include <array>
#include <cstdio>

#include "platform/encoding.h"
#include "resource/settings.h"

namespace velmira {
namespace {

constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Runs of spaces count as one separator. So the compiler's "Jun  5 2004", with two spaces before a
// one-digit day, still splits into three words, and the day stays "5".
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ')
            ++i;
        const size_t start = i;
        while (i < text.size() && text[i] != ' ')
            ++i;
        if (i > start) out.push_back(text.substr(start, i - start));
    }
    return out;
}

std::string cpuText(const platform::HostFacts& system) {
    // The space between vendor and name is added only when both are known; otherwise whichever one
    // is known is returned alone.
    if (system.processorVendor.empty()) return system.processorName;
    if (system.processorName.empty()) return system.processorVendor;
    return system.processorVendor + " " + system.processorName;
}

std::string engineName() {
    return platform::sjisToUtf8(kEngineName);
}

} // namespace

std::string buildDate(std::string_view compileDate) {
    const std::vector<std::string_view> w = words(compileDate);
    // Fewer than three words, or a first word shorter than three characters, cannot name a month,
    // so the date is unknown.
    if (w.size() < 3 || w[0].size() < 3) return "?";
    for (size_t m = 0; m < kMonths.size(); ++m) {
        if (w[0].substr(0, 3) != kMonths[m]) continue;
        char month[8];
        // m counts from 0, so "Jun" at index 5 becomes "06".
        std::snprintf(month, sizeof month, "%02d", static_cast<int>(m + 1));
        return std::string(w[2]) + "/" + month + "/" + std::string(w[1]);
    }
    return "?";
}

std::string memoryText(uint64_t bytes) {
    // Integer division truncates: 3584 MB gives "3 GB". Anything under 1 MB counts as unknown.
    const uint64_t mb = bytes / (1024 * 1024);
    if (mb == 0) return {};
    return mb >= 1024 ? std::to_string(mb / 1024) + " GB" : std::to_string(mb) + " MB";
}

std::string videoMemoryText(uint64_t bytes) {
    if (bytes == 0) return {};
    // Adding half a megabyte before dividing rounds to the nearest: 1.5 MB shows as "2 MB".
    return std::to_string((bytes + 512 * 1024) / (1024 * 1024)) + " MB";
}

std::string padStatusText(int32_t buttons) {
    if (buttons <= 0) return {};
    return "接続済み （" + std::to_string(buttons) + " ボタン）";
}

std::string missingCapabilitiesText(const VersionFacts& facts) {
    std::string out;
    if (!facts.system.hasMmx) out += "MMXをサポートしてません\n";
    if (!facts.soundAvailable)
        out +=
            "音声が出力できません [" +
            (facts.system.audioBackend.empty() ? std::string("SDL") : facts.system.audioBackend) +
            "]\n";
    if (!facts.moviesAvailable) out += "ﾑｰﾋﾞｰが再生できません [GStreamer]\n";
    return out;
}

VersionRows versionRows(const VersionFacts& facts) {
    std::string missing = missingCapabilitiesText(facts);
    // Without the final line feed, the row's value ends on its last capability line.
    if (!missing.empty()) missing.pop_back(); // the last line feed
    // The pad row sits sixth in the machine group, at index 5, which must stay equal to kPadRow if
    // rows are reordered.
    return VersionRows{
        {{"作品名 ：", facts.title},
         {"製作元 ：", facts.vendor},
         {"データ バージョン ：", facts.version},
         {"リリース年月日 ：", facts.date}},
        {{"システム名 ：", engineName()},
         {"バージョン ：", kEngineVersion},
         {"ビルド年月日 ：", buildDate(facts.compileDate)}},
        {{"ＯＳ ：", facts.system.systemName},
         {"DirectX ：", facts.system.mediaBackends},
         {"ＣＰＵ ：", cpuText(facts.system)},
         {"メモリ ：", memoryText(facts.system.memoryBytes)},
         {"ＶＲＡＭ ：", videoMemoryText(facts.system.videoMemoryBytes)},
         {"パッド ：", padStatusText(facts.padButtons)},
         {"追加情報 ：", std::move(missing)}},
    };
}

std::string versionReportText(const VersionFacts& facts) {
    const std::string rule(64, '-');
    std::string out;
    const auto line = [&out](std::string_view text) {
        out += text;
        out += "\r\n";
    };
    line("バージョン情報（サポート宛のメールに貼り付けて下さい）");
    line(rule);
    line("");
    line("[System version]");
    line("Name：" + engineName());
    line(std::string("Version：") + kEngineVersion);
    line("Build：" + buildDate(facts.compileDate));
    line("");
    line("[Product info]");
    line("Title：" + facts.title);
    line("Vendor：" + facts.vendor);
    line("Version：" + facts.version);
    line("Release：" + facts.date);
    line("");
    line("[System info]");
    line("OS：" + facts.system.systemName);
    line("DirectX：" + facts.system.mediaBackends);
    line("CPU：" + cpuText(facts.system));
    line("RAM：" + memoryText(facts.system.memoryBytes));
    line("VRAM：" + videoMemoryText(facts.system.videoMemoryBytes));
    // The closing rule gets no CR LF, so the report ends without a trailing line break.
    out += rule;
    return out;
}

} // namespace velmira
