/*
 * Tests ConfigStore, which parses "[Group.Section]" headers and key=value lines into groups of
 * sections, and load, which reads the files listed in config\config.txt from an ArchiveIndex. A
 * SectionView chosen with select answers string, integer and boolean queries, and parseDecimal
 * turns text into numbers. EngineSettings reads the System group of a store into its fields, with
 * defaults for anything absent.
 */
#include "resource/config.h"

#include <gtest/gtest.h>

#include <limits>

#include "resource/archive.h"
#include "resource/archive_writer.h"
#include "resource/member_limits.h"
#include "resource/settings.h"
#include "support/address_space.h"
#include "temp_dir.h"

namespace velmira {
namespace {

using test::bytesOf;

// Distinct markers for a missing section and a missing key, so neither can be mistaken for an
// empty value.
std::string valueOf(const ConfigStore& store, const char* group, const char* section,
                    const char* key) {
    SectionView view;
    if (!store.select(view, group, section)) return "<no section>";
    return view.getString(key, "<absent>");
}

TEST(ConfigStore, HeaderRulesAndKeyLines) {
    ConfigStore store;
    store.parse("Early=before any header\r\n"
                "[System]\r\n"
                "Alone=ignored\r\n"
                "[System.Info]  trailing text\r\n"
                "Title=\x81\x40"
                "Full\x81\x40"
                "Width\r\n" // full-width spaces are kept
                "Vendor  =  two words\r\n"
                ";Date=commented\r\n"
                "NoEquals\r\n"
                "Empty=\r\n"
                "[.Option]\r\n"
                "Splash=img.png\t# note\r\n"
                "[Broken.Header\r\n"
                "Lost=yes\r\n"
                "[.]\r\n"
                "StillLost=yes\r\n"
                "[Game.Rules]\r\n"
                "a=b=c\r\n"
                "[Other.]\r\n"
                "NoSection=yes\r\n");
    // Full-width spaces are not blanks to the parser, so the value keeps them and runs to the line
    // end.
    EXPECT_EQ(valueOf(store, "System", "Info", "Title"), "\x81\x40"
                                                         "Full\x81\x40"
                                                         "Width");
    // Blanks around '=' are skipped, and a value ends at its first blank, so "two words" gives
    // "two".
    EXPECT_EQ(valueOf(store, "System", "Info", "Vendor"), "two");
    EXPECT_EQ(valueOf(store, "System", "Info", "Date"), "<absent>");
    EXPECT_EQ(valueOf(store, "System", "Info", "Empty"), "");
    // A tab also ends the value, so "# note" is dropped.
    EXPECT_EQ(valueOf(store, "System", "Option", "Splash"), "img.png");
    EXPECT_EQ(valueOf(store, "Game", "Rules", "a"), "b=c");
    // "[System]" has no section part, so its line defines nothing and "Alone" is lost.
    EXPECT_EQ(valueOf(store, "System", "", "Alone"), "<no section>");
    EXPECT_EQ(valueOf(store, "Other", "", "NoSection"), "<no section>");
    EXPECT_EQ(store.groups().count("Broken"), 0u);
    // The broken headers "[Broken.Header", "[.]" and "[Other.]" make no group, and the keys under
    // them are dropped.
    ASSERT_EQ(store.groups().size(), 2u); // Game and System only
    // "[.Option]" with an empty group reuses the last group, System, so System has Info and
    // Option.
    EXPECT_EQ(store.groups().at("System").size(), 2u);
    // Info keeps Title, Vendor and Empty; the ';' line and the line without '=' add nothing.
    EXPECT_EQ(store.groups().at("System").at("Info").size(), 3u);
    EXPECT_EQ(store.groups().at("System").at("Option").size(), 1u);
}

TEST(ConfigStore, FirstDefinitionWinsAcrossListedFiles) {
    test::TempDir dir;
    // config.txt lists one file per line. A blank line is skipped, and the listed missing.txt does
    // not fail the load.
    ASSERT_TRUE(writeArchiveFile(
        dir.path() + "system.dat", 1,
        {{"config\\config.txt", bytesOf("first.txt\r\nmissing.txt\r\n\r\nsecond.txt\r\n"), 1},
         {"config\\first.txt", bytesOf("[System.Info]\r\nTitle=First\r\nTitle=Again\r\n"), 1},
         {"config\\second.txt",
          bytesOf("Vendor=no header yet\r\n[System.Info]\r\nTitle=Second\r\nVendor=V\r\n"), 1}}));
    Trace trace;
    ArchiveIndex index(dir.path(), trace);
    ASSERT_TRUE(index.mountAll());
    ConfigStore store;
    store.parse("[Stale.Data]\r\nx=1");
    // load drops whatever parse stored before, so the Stale group is gone.
    EXPECT_TRUE(store.load(index));
    // First definition wins, both inside one file (Title=Again) and across files (Title=Second).
    // Vendor above the header in second.txt is dropped, while V under it counts.
    EXPECT_EQ(valueOf(store, "System", "Info", "Title"), "First");
    EXPECT_EQ(valueOf(store, "System", "Info", "Vendor"), "V");
    EXPECT_EQ(store.groups().count("Stale"), 0u);

    ArchiveIndex empty(dir.path() + "nothing/", trace);
    // A folder with no archive still loads successfully and leaves the store empty.
    EXPECT_TRUE(store.load(empty));
    EXPECT_TRUE(store.groups().empty());
}

TEST(ConfigStore, FontKeysKeepTheirBlanks) {
    // The faces "ＭＳ ゴシック" and "ＭＳ Ｐ明朝" have a space inside their names.
    const std::string gothic = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";
    const std::string mincho = "\x82\x6C\x82\x72\x20\x82\x6F\x96\xBE\x92\xA9";
    ConfigStore store;
    store.parse("[Define.Font]\r\n" + gothic + "=gothic.ttf\r\n" + "  " + mincho +
                " \t= mincho.ttf extra\r\n" + "Face\tName=tab.ttf\r\n" + "[Define.Voice]\r\n" +
                gothic + "=cut.ttf\r\n" + "[Define.Fonts]\r\nA B=x\r\n");
    SectionView fonts;
    ASSERT_TRUE(store.select(fonts, "Define", "Font"));
    // Only the exact section Define.Font keeps blanks and tabs inside a key; blanks around the key
    // are trimmed, and the value still ends at its first blank.
    EXPECT_EQ(
        fonts.keys(),
        (ConfigSection{{gothic, "gothic.ttf"}, {mincho, "mincho.ttf"}, {"Face\tName", "tab.ttf"}}));
    // Everywhere else a key ends at its first blank.
    EXPECT_EQ(valueOf(store, "Define", "Voice", "\x82\x6C\x82\x72"), "cut.ttf");
    EXPECT_EQ(valueOf(store, "Define", "Fonts", "A"), "x");
}

TEST(ConfigStore, AFileWhoseKeysCannotBeHeldAddsNothing) {
    if (!test::kAddressSpaceLimitWorks) GTEST_SKIP() << "no address space limit under sanitizers";
    // 100000 keys cost far more than the file's 1 MB.
    std::string many = "[Game.Many]\r\n";
    // Grows the section until it reaches 1 << 20 bytes. Each line like "k12345=v\r\n" is about 10
    // bytes, so that takes roughly 100000 keys.
    for (int i = 0; many.size() < (1u << 20); ++i)
        many += "k" + std::to_string(i) + "=v\r\n";
    test::TempDir dir;
    dir.write("config/config.txt", "first.txt\r\nmany.txt\r\nlast.txt\r\n");
    dir.write("config/first.txt", "[System.Info]\r\nTitle=First\r\n");
    dir.write("config/many.txt", "[System.Info]\r\nVendor=Many\r\n" + many);
    dir.write("config/last.txt", "[System.Info]\r\nDate=Last\r\n");
    // Returns 0 when every check passes, and a distinct code naming the first check that failed
    // otherwise.
    const auto piece = [&] {
        std::string traced;
        Trace trace;
        trace.setSink([&](std::string_view text) { traced += text; });
        ArchiveIndex index(dir.path(), trace);
        ConfigStore store;
        // load still succeeds overall when one listed file cannot be held.
        if (!store.load(index)) return 1;
        if (traced.find(kMemberOutOfMemory) == std::string::npos) return 2;
        if (traced.find("config\\many.txt") == std::string::npos) return 3;
        // The files around it count; nothing of it does, not even its first keys.
        if (valueOf(store, "System", "Info", "Title") != "First") return 4;
        if (valueOf(store, "System", "Info", "Date") != "Last") return 5;
        if (valueOf(store, "System", "Info", "Vendor") != "<absent>") return 6;
        return store.groups().count("Game") == 0 ? 0 : 7;
    };
    // 6 << 20 is 6291456 bytes, passed with piece and the folder to the headroom macro.
    EXPECT_PIECE_WITHIN_HEADROOM(6 << 20, piece, dir.path());
}

TEST(ConfigStore, TypedQueries) {
    struct IntCase {
        const char* value;
        int32_t expected;
    };
    const IntCase ints[] = {
        {"800", 800},
        {"800px", 800},
        {"px", 0},
        {"", 0},
        {"-12", -12},
        {"+7", 7},
        {"--1", 0},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int32_t>::min()},
        {"99999999999999999999999", 2147483647},
        {"-99999999999999999999999", std::numeric_limits<int32_t>::min()},
    };
    for (const IntCase& c : ints) {
        SCOPED_TRACE(c.value);
        // parseDecimal takes an optional sign and leading digits, stops at the first other
        // character, returns 0 when there are no digits, and clamps to the int32_t range, so 23
        // nines give 2147483647.
        EXPECT_EQ(parseDecimal(c.value), c.expected);
    }
    EXPECT_EQ(parseDecimal(" \t\n 42"), 42); // white space before the number

    ConfigStore store;
    store.parse("[S.T]\r\nw=800x\r\non=on\r\ntrue=true\r\noff=off\r\nfalse=false\r\n"
                "yes=yes\r\nOn=On\r\nempty=\r\n");
    SectionView view;
    ASSERT_TRUE(store.select(view, "S", "T"));
    // getInt reads the leading number, so "800x" gives 800. A key that is present but empty gives
    // 0, not the fallback.
    EXPECT_EQ(view.getInt("w", 1), 800);
    EXPECT_EQ(view.getInt("absent", 640), 640);
    EXPECT_EQ(view.getInt("empty", 640), 0);
    struct BoolCase {
        const char* key;
        bool fallback;
        bool expected;
    };
    // Only the lower-case words on/true and off/false are recognised. "On", "yes", an empty value
    // and an absent key all return the fallback.
    const BoolCase bools[] = {
        {"on", false, true},   {"true", false, true},  {"off", true, false}, {"false", true, false},
        {"yes", false, false}, {"yes", true, true},    {"On", true, true},   {"On", false, false},
        {"empty", true, true}, {"absent", true, true},
    };
    for (const BoolCase& c : bools) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(view.getBool(c.key, c.fallback), c.expected);
    }
    // A failed select leaves the view with no keys, so it holds nothing from the earlier section.
    EXPECT_FALSE(store.select(view, "S", "missing"));
    EXPECT_TRUE(view.keys().empty());
    EXPECT_FALSE(store.select(view, "missing", "T"));
}

TEST(EngineSettings, ReadsTheSystemGroup) {
    ConfigStore store;
    EngineSettings settings;
    settings.productId = "stale";
    settings.read(store, true);
    EXPECT_EQ(settings.title, "???");
    EXPECT_EQ(settings.date, "???");
    EXPECT_EQ(settings.screenWidth, 640);
    EXPECT_EQ(settings.screenHeight, 480);
    EXPECT_EQ(settings.productId, "");
    EXPECT_FALSE(settings.enableMmx);

    store.parse("[System.Info]\r\nTitle=Game\r\nVendor=\r\n"
                "[System.Setting]\r\nScreenWidth=800\r\nScreenHeight=abc\r\nProductID=GAME01\r\n"
                "[System.Option]\r\nEnableMMX=on\r\nSplashImage=splash.png\r\n");
    settings.read(store, true);
    EXPECT_EQ(settings.title, "Game");
    EXPECT_EQ(settings.vendor, "");
    EXPECT_EQ(settings.version, "???");
    EXPECT_EQ(settings.screenWidth, 800);
    // "abc" parses to 0, which replaces the 480 default.
    EXPECT_EQ(settings.screenHeight, 0);
    EXPECT_EQ(settings.productId, "GAME01");
    EXPECT_TRUE(settings.enableMmx);
    EXPECT_EQ(settings.splashImage, "splash.png");

    settings.read(store, false); // no MMX on this processor: the setting is not even read
    EXPECT_FALSE(settings.enableMmx);
}

} // namespace
} // namespace velmira
