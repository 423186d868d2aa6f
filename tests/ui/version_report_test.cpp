// The version report: the build date, the machine's rows and the clipboard text, on
// fixed facts.
#include "ui/version_report.h"

#include <gtest/gtest.h>

namespace velmira {
namespace {

// Fixed facts keep every expectation independent of the machine running the tests. `padButtons` 0
// gives an empty pad status.
VersionFacts fixedFacts() {
    VersionFacts f;
    f.title = "灯台の記録";
    f.vendor = "潮見工房";
    f.version = "1.2";
    f.date = "2004/07/01";
    f.compileDate = "Jun 15 2004";
    f.system.hasMmx = true;
    f.system.processorVendor = "GenuineIntel";
    f.system.processorName = "Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz";
    f.system.systemName = "Debian GNU/Linux 12 (bookworm) (6.1.0-18-amd64)";
    // 8 × 2^30 bytes, which memoryText shows as "8 GB".
    f.system.memoryBytes = 8ull << 30;
    f.system.mediaBackends = "SDL 2.26.5 x11 / pulseaudio";
    f.system.audioBackend = "SDL pulseaudio";
    f.padButtons = 0;
    f.soundAvailable = true;
    f.moviesAvailable = true;
    return f;
}

// Dates come in as "Mmm dd yyyy". The month name becomes two digits and the day keeps its digits
// with the padding space dropped, so "Jan  5 2026" gives "2026/01/5". An unknown or short month
// name, or an empty string, gives "?".
TEST(VersionReport, BuildDate) {
    const struct {
        const char* compiled;
        const char* shown;
    } cases[] = {
        // The day stays as the compiler wrote it.
        {"Jun 15 2004", "2004/06/15"}, {"Jan  5 2026", "2026/01/5"}, {"Dec 31 1999", "1999/12/31"},
        {"Foo 15 2004", "?"},          {"Ju 15 2004", "?"},          {"", "?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(buildDate(c.compiled), c.shown) << c.compiled;
}

// memoryText truncates: one byte under 1024 MB shows 1023 MB, and 15 GB 900 MB shows 15 GB.
// videoMemoryText rounds to the nearest MB: a 511 KB remainder stays at 64, while 512 KB goes up
// to 65. Zero gives an empty text for all of these.
TEST(VersionReport, MachineTexts) {
    EXPECT_EQ(memoryText(0), "");
    EXPECT_EQ(memoryText(512ull << 20), "512 MB");
    EXPECT_EQ(memoryText((1024ull << 20) - 1), "1023 MB");
    EXPECT_EQ(memoryText(1024ull << 20), "1 GB");
    EXPECT_EQ(memoryText((15ull << 30) + (900ull << 20)), "15 GB");
    EXPECT_EQ(videoMemoryText(0), "");
    EXPECT_EQ(videoMemoryText((64ull << 20) + (511ull << 10)), "64 MB");
    EXPECT_EQ(videoMemoryText((64ull << 20) + (512ull << 10)), "65 MB");
    EXPECT_EQ(padStatusText(0), "");
    EXPECT_EQ(padStatusText(12), "接続済み （12 ボタン）");

    // There is one line per missing capability, each ending in "\n"; the sound line names the
    // audio backend in brackets. With everything present the text is empty.
    VersionFacts f = fixedFacts();
    EXPECT_EQ(missingCapabilitiesText(f), "");
    f.system.hasMmx = false;
    f.soundAvailable = false;
    f.moviesAvailable = false;
    EXPECT_EQ(missingCapabilitiesText(f), "MMXをサポートしてません\n"
                                          "音声が出力できません [SDL pulseaudio]\n"
                                          "ﾑｰﾋﾞｰが再生できません [GStreamer]\n");
}

TEST(VersionReport, PageRows) {
    VersionFacts f = fixedFacts();
    f.padButtons = 8;
    f.moviesAvailable = false;
    // Four product rows, three engine rows (name, version, and a build date taken from
    // `compileDate`) and seven machine rows.
    const VersionRows rows = versionRows(f);
    ASSERT_EQ(rows.product.size(), 4u);
    EXPECT_EQ(rows.product[0].label, "作品名 ：");
    EXPECT_EQ(rows.product[0].value, "灯台の記録");
    EXPECT_EQ(rows.product[3].label, "リリース年月日 ：");
    ASSERT_EQ(rows.engine.size(), 3u);
    EXPECT_EQ(rows.engine[0].value, "鷺舟 汎式β");
    EXPECT_EQ(rows.engine[1].value, "1.03");
    EXPECT_EQ(rows.engine[2].value, "2004/06/15");
    ASSERT_EQ(rows.machine.size(), 7u);
    EXPECT_EQ(rows.machine[1].label, "DirectX ：");
    EXPECT_EQ(rows.machine[1].value, "SDL 2.26.5 x11 / pulseaudio");
    // The CPU row joins the vendor and the processor name with a single space.
    EXPECT_EQ(rows.machine[2].value, "GenuineIntel Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz");
    EXPECT_EQ(rows.machine[3].value, "8 GB");
    EXPECT_EQ(rows.machine[4].value, ""); // the system tells no video memory
    EXPECT_EQ(rows.machine[kPadRow].label, "パッド ：");
    EXPECT_EQ(rows.machine[kPadRow].value, "接続済み （8 ボタン）");
    // With only movies missing, the last row holds that one line with no trailing line break.
    EXPECT_EQ(rows.machine[6].value, "ﾑｰﾋﾞｰが再生できません [GStreamer]");
}

// Lines end in CRLF, and 64-dash rules frame the body; the text ends on the closing rule with no
// line break. Pad and capability rows are left out, and VRAM stays empty here.
TEST(VersionReport, ClipboardTextByteForByte) {
    const std::string rule(64, '-');
    const std::string expected = "バージョン情報（サポート宛のメールに貼り付けて下さい）\r\n" +
                                 rule +
                                 "\r\n"
                                 "\r\n"
                                 "[System version]\r\n"
                                 "Name：鷺舟 汎式β\r\n"
                                 "Version：1.03\r\n"
                                 "Build：2004/06/15\r\n"
                                 "\r\n"
                                 "[Product info]\r\n"
                                 "Title：灯台の記録\r\n"
                                 "Vendor：潮見工房\r\n"
                                 "Version：1.2\r\n"
                                 "Release：2004/07/01\r\n"
                                 "\r\n"
                                 "[System info]\r\n"
                                 "OS：Debian GNU/Linux 12 (bookworm) (6.1.0-18-amd64)\r\n"
                                 "DirectX：SDL 2.26.5 x11 / pulseaudio\r\n"
                                 "CPU：GenuineIntel Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz\r\n"
                                 "RAM：8 GB\r\n"
                                 "VRAM：\r\n" +
                                 rule;
    EXPECT_EQ(versionReportText(fixedFacts()), expected);
}

} // namespace
} // namespace velmira
