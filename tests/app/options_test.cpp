/*
 * Tests the command-line parser parseOptions and helpText through the Options structure that
 * parsing fills. Each test writes the arguments without a program name, and the parse helper puts
 * one in front. Each case then checks either the fields that were set, or that parsing failed and
 * left a non-empty error. The cases cover values given as the next argument or joined by "=", the
 * defaults, range checks on numbers and dates, options allowed only with --headless or --dev, and
 * operands after "--". Several tests reuse one Options for many parses, which shows that each
 * parse starts again from the defaults.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/options.h"

namespace velmira {
namespace {

// Puts a program name first so that parseOptions gets a real argc/argv pair. args is taken by
// value, so the caller's list is not changed, and args.data() points into this local copy only
// while the call runs.
bool parse(std::vector<const char*> args, Options& options, std::string& error) {
    args.insert(args.begin(), "velmira");
    return parseOptions(static_cast<int>(args.size()), args.data(), options, error);
}

// Reads every option that takes a value and every flag, then parses into the same Options again.
TEST(Options, EveryOptionIsRead) {
    Options o;
    std::string error;
    ASSERT_TRUE(parse({"--headless", "--timeline", "t.txt", "--audio-out", "a.wav", "--trace",
                       "--save-dir", "s", "--max-ms", "1234", "--choose", "2,1,3", "--route-state",
                       "in", "--route-state-out", "out", "game"},
                      o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.timelinePath, "t.txt");
    EXPECT_EQ(o.audioOutPath, "a.wav");
    EXPECT_TRUE(o.trace);
    EXPECT_EQ(o.saveDir, "s");
    EXPECT_EQ(o.maxMs, 1234u);
    EXPECT_EQ(o.gameDir, "game");
    EXPECT_EQ(o.choose, (std::vector<int32_t>{2, 1, 3}));
    EXPECT_EQ(o.routeState, "in");
    EXPECT_EQ(o.routeStateOut, "out");

    // An empty --choose value gives a list that is present but empty. Leaving --choose out leaves
    // choose unset, as the check on the empty argument list shows.
    ASSERT_TRUE(parse({"--headless", "--choose", ""}, o, error)); // no choice at all
    EXPECT_EQ(o.choose, std::vector<int32_t>{});

    // An empty argument list brings back every default, even though o still held the values of the
    // earlier parses.
    ASSERT_TRUE(parse({}, o, error));
    EXPECT_FALSE(o.choose);
    EXPECT_FALSE(o.headless);
    // 600000 ms is the limit used when --max-ms is not given.
    EXPECT_EQ(o.maxMs, 600000u);
    EXPECT_TRUE(o.gameDir.empty());
    EXPECT_EQ(o.scale, kScaleAuto);
    EXPECT_EQ(o.filter, ScaleFilter::Auto);
    EXPECT_FALSE(o.help);
    EXPECT_FALSE(o.version);

    // "--scale auto" gives kScaleAuto, the same value as the default.
    ASSERT_TRUE(parse({"--help", "--version", "--filter", "smooth", "--scale", "auto"}, o, error));
    EXPECT_TRUE(o.help);
    EXPECT_TRUE(o.version);
    EXPECT_EQ(o.filter, ScaleFilter::Smooth);
    EXPECT_EQ(o.scale, kScaleAuto);
    ASSERT_TRUE(parse({"--filter", "sharp", "--scale", "3"}, o, error));
    EXPECT_EQ(o.filter, ScaleFilter::Sharp);
}

// A joined value is split at the first "=" only, so "--save-dir=a=b" gives "a=b". After "--" each
// argument is an operand, so "--game" becomes the game directory. --max-ms accepts 0.
TEST(Options, ValuesJoinedByEqualsAndOperandsAfterTheEnd) {
    Options o;
    std::string error;
    ASSERT_TRUE(parse(
        {"--scale=2", "--headless", "--choose=2,1", "--max-ms=0", "--save-dir=a=b", "--", "--game"},
        o, error))
        << error;
    EXPECT_EQ(o.scale, 2);
    EXPECT_EQ(o.choose, (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(o.maxMs, 0u);
    EXPECT_EQ(o.saveDir, "a=b");
    EXPECT_EQ(o.gameDir, "--game");
    // A value that starts with a dash is still the option's value.
    ASSERT_FALSE(parse({"--scale", "-1"}, o, error));
    // The error text names the option whose value was refused.
    EXPECT_NE(error.find("--scale"), std::string::npos) << error;
    // A lone "-" is not read as an option, so it is taken as the game directory.
    ASSERT_TRUE(parse({"-"}, o, error)) << error;
    EXPECT_EQ(o.gameDir, "-");
}

TEST(Options, HelpNamesEveryOption) {
    // The text passed in must appear in the help, so the test searches for its marker.
    const std::string help = helpText("KEYS");
    for (const char* option : {"--help", "--version", "--scale", "--filter", "--save-dir",
                               "--trace", "--headless", "--timeline", "--max-ms", "--audio-out"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    EXPECT_NE(help.find("KEYS"), std::string::npos);
}

// A scale of 0 in a case means the parse must fail with an error. Only the whole numbers 1 to 8
// pass. Zero, 9, negatives, trailing text, decimals, empty text, numbers that overflow and a
// missing value are all refused.
TEST(Options, ScaleTakesAWholeNumberFromOneToEight) {
    struct Case {
        std::vector<const char*> args;
        int32_t scale; // 0: refused
    };
    const std::vector<Case> cases = {
        {{"--scale", "1"}, 1},
        {{"--scale", "2"}, 2},
        {{"--scale", "8"}, 8},
        {{"--headless", "--scale", "3"}, 3}, // accepted, and ignored by the headless window
        {{"--scale", "0"}, 0},
        {{"--scale", "9"}, 0},
        {{"--scale", "-1"}, 0},
        {{"--scale", "2x"}, 0},
        {{"--scale", "1.5"}, 0},
        {{"--scale", ""}, 0},
        {{"--scale", "99999999999"}, 0},
        {{"--scale"}, 0},
    };
    for (const Case& c : cases) {
        Options o;
        std::string error;
        const bool ok = parse(c.args, o, error);
        // c.args.back() names the case; for {"--scale"} on its own, it is the option itself.
        EXPECT_EQ(ok, c.scale != 0) << c.args.back() << ": " << error;
        if (ok)
            EXPECT_EQ(o.scale, c.scale);
        else
            EXPECT_FALSE(error.empty());
    }
}

// A date must be YYYY-MM-DDTHH:MM with fields of fixed width. The day must exist in its month,
// counting leap years, so 2024-02-29 passes and 2023-02-29 fails. Hours run 0 to 23, minutes 0 to
// 59, and years start at 1601. A space separator and a trailing zone letter are refused.
TEST(Options, DateTakesADayItsMonthHasAndNeedsTheHeadlessBackend) {
    struct Case {
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        {"2024-02-29T23:59", true},  {"1601-01-01T00:00", true},   {"2023-02-29T12:00", false},
        {"2024-04-31T12:00", false}, {"2024-13-01T12:00", false},  {"2024-01-01T24:00", false},
        {"2024-01-01T12:60", false}, {"1600-12-31T12:00", false},  {"2024-1-01T12:00", false},
        {"2024-01-01 12:00", false}, {"2024-01-01T12:00Z", false}, {"", false},
    };
    for (const Case& c : cases) {
        Options o;
        std::string error;
        EXPECT_EQ(parse({"--headless", "--date", c.text}, o, error), c.ok) << c.text;
    }
    Options o;
    std::string error;
    ASSERT_TRUE(parse({"--headless", "--date", "2024-02-29T23:59"}, o, error));
    // The last two fields of the LocalTime are zero, since the date text carries nothing beyond
    // minutes.
    EXPECT_EQ(*o.date, (platform::LocalTime{2024, 2, 29, 23, 59, 0, 0}));
    // The same valid date is refused without --headless.
    EXPECT_FALSE(parse({"--date", "2024-02-29T23:59"}, o, error));
}

// With --dev, --warp takes script[:label] and the label may be left out. Each --set name=value
// adds one pair in order, in either argument form; values may be negative and names need not be
// ASCII. A later parse without --dev turns author.on off again.
TEST(Options, AuthorsRun) {
    Options o;
    std::string error;
    ASSERT_TRUE(parse({"--dev", "--warp", "ch2.txt:港", "--set", "好感=3", "--set=b=-2"}, o, error))
        << error;
    EXPECT_TRUE(o.author.on);
    EXPECT_EQ(o.author.warpScript, "ch2.txt");
    EXPECT_EQ(o.author.warpLabel, "港");
    EXPECT_EQ(o.author.sets,
              (std::vector<std::pair<std::string, int32_t>>{{"好感", 3}, {"b", -2}}));
    ASSERT_TRUE(parse({"--dev", "--warp", "ch2.txt"}, o, error));
    EXPECT_EQ(o.author.warpScript, "ch2.txt");
    EXPECT_TRUE(o.author.warpLabel.empty());
    ASSERT_TRUE(parse({}, o, error));
    EXPECT_FALSE(o.author.on);
}

// Choices must be positive integers with no empty entries. --route-state-out needs a --choose list
// and a non-empty path. --warp and --set refuse an empty name, an empty label or an empty value.
// Only one operand is allowed, and a flag takes no joined value.
TEST(Options, BadCommandLinesAreRefused) {
    const std::vector<std::vector<const char*>> bad = {
        {"--bogus"},
        {"--timeline"},
        {"--headless", "--max-ms", "ten"},
        {"--headless", "--max-ms", "-5"},
        {"--timeline", "t.txt"}, // a timeline drives only the headless backend
        {"--choose", "1"},
        {"--headless", "--choose", "1,0"},
        {"--headless", "--choose", "1,,2"},
        {"--headless", "--choose", "two"},
        {"--route-state", "s"},                   // route states are the headless backend's
        {"--headless", "--route-state-out", "s"}, // written where a --choose list runs out
        {"--headless", "--choose", "1", "--route-state-out", ""},
        {"a", "b"},
        {"--filter", "blurry"},
        {"--filter"},
        {"--save-dir", ""},
        {"--save-dir="},
        {"--trace=yes"}, // a flag takes no value
        {"-x"},
        {"--", "a", "b"},
        {"--warp", "a.txt"}, // an author's options need --dev
        {"--set", "a=1"},
        {"--dev", "--warp", "a.txt:"},
        {"--dev", "--warp", ":x"},
        {"--dev", "--set", "a"},
        {"--dev", "--set", "=1"},
        {"--dev", "--set", "a=one"},
        {"--dev", "--set", "a="},
        {"--dev=1"},
    };
    for (const auto& args : bad) {
        Options o;
        std::string error;
        // args[0] identifies the failing case in the report.
        EXPECT_FALSE(parse(args, o, error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
} // namespace velmira
