/*
 * Runs the built lint tool as a separate process on small games made in temporary folders, then
 * compares its exit status and output with what each test expects. writeGameText and writeGameBase
 * give every game Shift-JIS texts with CR LF line ends, a start-up configuration and the engine's
 * interface pictures. Each test then adds, overwrites or removes files to plant its faults. A
 * finding is one line of path:line:column, severity, message and a bracketed code. Errors make the
 * status 1, warnings alone or a clean game give 0, and an unknown output format gives 2.
 */
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "graphics/png_decoder.h"
#include "graphics/png_test_util.h"
#include "platform/encoding.h"
#include "resource/archive_writer.h"
#include "resource/member_limits.h"
#include "resource/temp_dir.h"
#include "support/run_command.h"
#include "ui/choice_menu.h"
#include "ui/interface_pictures.h"

namespace velmira::test {
namespace {

CommandRun runTool(const std::string& arguments) {
    // The tool's path is fixed when the tests are built. CommandRun gives back the exit status and
    // the captured standard output, which the tests compare whole or in part.
    return runCommand(std::string(VELMIRA_TOOL_PATH) + " " + arguments);
}

// Game files are written from UTF-8 text as the engine reads them: Shift-JIS, CR LF.
void writeGameText(const TempDir& dir, const std::string& path, const std::string& utf8Text) {
    // The text is converted first and the line ends are changed after. In Shift-JIS the second
    // byte of a two-byte character is never 0x0A, so every '\n' byte that is left is a real line
    // end.
    std::string text;
    for (char c : platform::utf8ToSjis(utf8Text)) {
        // Input must use LF alone, because a CR already in the text is kept and would give CR CR
        // LF.
        if (c == '\n')
            text += "\r\n";
        else
            text += c;
    }
    dir.write(path, text);
}

// A 1 x 1 picture the engine's decoder accepts.
std::vector<uint8_t> picture() {
    // One opaque pixel of a single colour keeps each picture file small while still passing the
    // decoder, so only its name decides whether a picture is found.
    return rgbaPng(1, 1, [](int, int) { return Rgba{1, 2, 3, 255}; });
}

// What every game brings besides its scripts: a configuration read at start-up (a title,
// the speakers) and the pictures of the engine's own screens, the choice buttons with them
// unless told otherwise.
enum class ChoiceButtons : uint8_t { With, Without };
// A later write to the same path replaces the earlier one, and the tests rely on this. The base
// start-up list names system.txt, but a test may write its own list or start script over it.
void writeGameBase(const TempDir& game, ChoiceButtons buttons = ChoiceButtons::With) {
    writeGameText(game, "data/config/config.txt", "system.txt\n");
    // Makes ユキ a known speaker, so lines spoken by ユキ draw no unknown-speaker finding.
    writeGameText(game, "data/config/system.txt",
                  "[System.Info]\nTitle=Lint\n[Define.Speaker]\nユキ=1\n");
    // Every picture in kInterfacePictures is written, so no test draws a missing-interface-picture
    // finding unless it removes one or leaves out the choice buttons.
    for (const InterfacePicture& p : kInterfacePictures)
        game.write(std::string("data/img/") + p.name, picture());
    if (buttons == ChoiceButtons::With)
        game.write(std::string("data/img/") + ChoiceMenu::kItemImage, picture());
}

TEST(LintTest, ReportsOneLinePerProblem) {
    TempDir game;
    writeGameBase(game, ChoiceButtons::Without);
    // The start-up list now names flags.txt in place of system.txt, so the names defined there are
    // the variables the scripts may use.
    writeGameText(game, "data/config/config.txt", "flags.txt\n");
    writeGameText(game, "data/config/flags.txt", "[Define.Flag]\nL000=a\nG000=所持金\nF000=seen\n");
    game.write("data/img/bg.png", picture());
    // The music and voice files are loose and hold no real audio. The report shows no finding for
    // theme.ogg or hello.ogg, so only their presence is checked.
    game.write("data/bgm/theme.ogg", std::string("loose music"));
    game.write("data/voice/keeper/hello.ogg", std::string("loose voice"));
    ASSERT_TRUE(writeArchiveFile(game.path() + "data/pictures.dat", 1,
                                 {{"img\\inarchive.png", picture(), 5}}));
    writeGameText(game, "data/script/start.txt",
                  "; every problem the lint knows, once\n"
                  ".GOTO 終章\n"
                  ".CALL sub.txt\n"
                  ".CALL gone.txt\n"
                  ".Wait 100\n"
                  ".SELECT\n"
                  "Yes  a>0\n"
                  "No   unknown\n"
                  ".CASE 1\n"
                  ".ENDSEL\n"
                  ".CASE 2\n"
                  ".IF 所持金\n"
                  ".test 1 2 3 4 5 6 7 8\n"
                  ".ELSE ;\n"
                  ".test 1 2 3 4 5 6 7 8\n"
                  "?a = 1+\n"
                  "?a = (1))\n"
                  "?nobody = 1\n"
                  "?seen = 1\n"
                  ".img 1 bg.png inarchive.png missing.png 100 black\n"
                  ".bgm theme.ogg\n"
                  ".bgm lost.ogg\n"
                  ".se no-se-folder.ogg\n"
                  ".voice \\keeper\n"
                  ".voice hello.ogg\n"
                  ".voice bye.ogg\n"
                  "{\n"
                  "A message that a brace ends\n"
                  "}\n"
                  "}\n"
                  ".IF 1/0\n"
                  ".LOAD other.txt\n"
                  "誰にも読まれない\n"
                  "最後の行\n");
    writeGameText(game, "data/script/sub.txt", ".SELECT\n唯一の道\n{\n");
    writeGameText(game, "data/script/other.txt",
                  ".CALL sub.txt\n"
                  ".SELECT room.txt\n"
                  "lamp lens\n"
                  "moon window\n"
                  "lamp attic 1 a\n"
                  ".CASE 1\n"
                  ".ENDSEL\n"
                  ".SELECT nomap.txt\n"
                  "lamp lens\n"
                  ".CASE 1\n"
                  ".ENDSEL\n");
    // The icon's picture lamp.png is written below, so only lens's glow.png is missing. window
    // names no picture and draws nothing.
    writeGameText(game, "data/map/room.txt",
                  "ICON:lamp 3 lamp.png\nPLACE:lens 1 2 glow.png 3 4\nPLACE:window 5 6\n");
    game.write("data/img/lamp.png", picture());

    const CommandRun run = runTool("lint " + game.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(
        run.out,
        "data/script/start.txt:2:1: error: GOTO to missing label '終章' [missing-label]\n"
        "data/script/start.txt:4:1: error: CALL of missing script 'gone.txt' [missing-script]\n"
        "data/script/start.txt:5:1: error: unknown command 'Wait' (command names are "
        "case-sensitive: 'wait') [unknown-command]\n"
        "data/script/start.txt:6:1: error: missing picture 'img\\sys_select_item.png': the "
        "choice buttons (without it no choice can be clicked) [missing-interface-picture]\n"
        "data/script/start.txt:8:3: error: choice text 'No unknown' holds an ASCII blank: the "
        "menu shows 'No' and reads 'unknown' as the condition that hides it; write the "
        "blank as a full-width space [choice-text-blank]\n"
        "data/script/start.txt:11:1: error: CASE outside a SELECT [case-outside-select]\n"
        "data/script/start.txt:14:1: error: '.ELSE ;' is not the ELSE of the IF on line 12: only "
        "'.ELSE' alone "
        "is; this line skips the statement after it instead [not-else]\n"
        "data/script/start.txt:17:1: error: expression '(1))' fails to evaluate (malformed) "
        "[bad-expression]\n"
        "data/script/start.txt:18:1: error: assignment to undefined variable 'nobody' "
        "[undefined-variable]\n"
        "data/script/start.txt:19:1: error: assignment to record flag 'seen' changes nothing "
        "[assign-record-flag]\n"
        "data/script/start.txt:20:1: error: missing picture 'img\\missing.png' [missing-file]\n"
        "data/script/start.txt:22:1: error: missing music 'bgm\\lost.ogg' [missing-file]\n"
        "data/script/start.txt:26:1: error: missing voice 'voice\\keeper\\bye.ogg' [missing-file]\n"
        "data/script/start.txt:30:1: error: unbalanced '}' [unbalanced-brace]\n"
        "data/script/start.txt:31:1: error: expression '1/0' fails to evaluate (division by zero) "
        "[bad-expression]\n"
        "data/script/start.txt:33:1: error: message text at the end of the file is never shown "
        "[unshown-text]\n"
        "data/script/sub.txt:1:1: error: missing picture 'img\\sys_select_item.png': the "
        "choice buttons (without it no choice can be clicked) [missing-interface-picture]\n"
        "data/script/sub.txt:1:1: error: SELECT without a .CASE line [select-without-case]\n"
        "data/script/sub.txt:3:1: error: unbalanced '{' [unbalanced-brace]\n"
        "data/script/other.txt:3:1: error: missing picture 'img\\glow.png' [missing-file]\n"
        "data/script/other.txt:4:1: error: icon 'moon' is not in map\\room.txt: the choice is left "
        "out [choice-left-out]\n"
        "data/script/other.txt:5:1: error: place 'attic' is not in map\\room.txt: the choice is "
        "left out [choice-left-out]\n"
        "data/script/other.txt:8:1: error: missing map file 'map\\nomap.txt' [missing-file]\n");
}

// With no files at all, the lint still gives one finding, at the place where the start script
// should be.
TEST(LintTest, MissingStartScriptAndCleanGame) {
    TempDir empty;
    const CommandRun missing = runTool("lint " + empty.path());
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(
        missing.out,
        "data/script/start.txt:1:1: error: the start script is missing [missing-start-script]\n");

    TempDir clean;
    writeGameBase(clean);
    // The GOTO names the label with its '#', and the label stands below it, so a forward jump
    // resolves. The game holds one message, 'Hello', and no SELECT, which is what the summary
    // counts.
    writeGameText(clean, "data/script/start.txt", "Hello\n.wait 0\n.GOTO #top\n#top\n");
    const CommandRun ok = runTool("lint " + clean.path());
    EXPECT_EQ(ok.status, 0);
    // The summary line appears only when there are no findings; the full report in the first test
    // ends with its last finding.
    EXPECT_EQ(ok.out, "1 script, 1 message, 0 choices: no problems\n");
    // JSON lines carry the findings only.
    EXPECT_EQ(runTool("lint --format json " + clean.path()).out, "");
}

// What breaks a game at run time, each on a small game of its own.
TEST(LintTest, FindsWhatBreaksAGame) {
    std::string novelPage = ".mode novel\n";
    for (int i = 1; i <= 15; ++i)
        novelPage += "夜の" + std::to_string(i) + "行目\n.wait 0\n";
    novelPage += ".\n一頁あと\n.wait 0\n";
    // 'what' labels a failure through SCOPED_TRACE, and 'report' is the whole expected output. In
    // the custom case, the missing clock and flash pictures are reported once, on the first custom
    // line, not on every one.
    struct Case {
        const char* what;
        std::string start;
        std::string report;
    } cases[] = {
        {"a SELECT without its .ENDSEL", ".SELECT\nOne\nTwo\n.CASE 1\n.wait 1\n.CASE 2\n.wait 2\n",
         "data/script/start.txt:1:1: error: SELECT without its .ENDSEL: after the chosen branch "
         "the script runs on to "
         "the end of the file [select-without-endsel]\n"},
        {"a .CASE no choice reaches",
         ".SELECT\nOne\nTwo\n.CASE 1 3\n.wait 1\n.CASE 2\n.ENDSEL\n.CASE 1\n",
         "data/script/start.txt:4:1: warning: .CASE 3 is never chosen: the SELECT on line 1 has 2 "
         "choices [case-never-chosen]\n"
         "data/script/start.txt:8:1: error: CASE outside a SELECT [case-outside-select]\n"},
        {"a message of five lines and one of three",
         "一行目\n二行目\n三行目\n四行目\n五行目\n.wait 0\n一\n二\n三\n.wait 0\n",
         "data/script/start.txt:1:1: error: message of 5 lines does not fit the box, which holds 3 "
         "[message-overflow]\n"},
        {"a novel page of fifteen lines", novelPage,
         "data/script/start.txt:30:1: error: message runs below the novel page, which holds 14 "
         "lines: end the page "
         "before it ('.' alone) [message-overflow]\n"},
        {"click challenges whose variables do not work",
         ".custom won 1\n.custom 1 nobody\n.custom\n",
         "data/script/start.txt:1:1: error: custom sets undefined variable 'won': its result is "
         "lost [result-lost]\n"
         "data/script/start.txt:1:1: error: missing picture 'img\\sys_box_clock_c.png': the "
         "challenge's clock [missing-interface-picture]\n"
         "data/script/start.txt:1:1: error: missing picture 'img\\sys_box_flash.png': the "
         "challenge's flash [missing-interface-picture]\n"
         "data/script/start.txt:2:1: error: custom sets no variable: its result is lost "
         "[result-lost]\n"
         "data/script/start.txt:2:1: error: undefined variable 'nobody' [undefined-variable]\n"
         "data/script/start.txt:3:1: error: custom sets no variable: its result is lost "
         "[result-lost]\n"
         "data/script/start.txt:3:1: error: custom without an enable variable never runs "
         "[challenge-never-runs]\n"},
        {"names whose capitals miss a member", ".img 1 BG.png bg.png\n.img 1 Movie.IMG\n",
         "data/script/start.txt:1:1: error: 'img\\BG.png' misses the archive member 'img\\bg.png': "
         "member names are "
         "stored in lower case [name-case]\n"
         "data/script/start.txt:2:1: error: 'anime\\Movie.IMG' is found only as a loose file: "
         "packed, it is stored "
         "as 'anime\\movie.img', which this name misses [name-case]\n"},
        {"names that leave the game's data",
         ".img 1 ..\\..\\x.png\n.se /etc/passwd\n.CALL ..\\x.txt\n",
         "data/script/start.txt:1:1: error: picture '..\\..\\x.png' leaves the game's data: the "
         "engine refuses the "
         "name [name-leaves-data]\n"
         "data/script/start.txt:2:1: error: sound '/etc/passwd' leaves the game's data: the engine "
         "refuses the name [name-leaves-data]\n"
         "data/script/start.txt:3:1: error: CALL of script '..\\x.txt', which leaves the game's "
         "data: the engine "
         "refuses the name [name-leaves-data]\n"},
    };
    // Each case gets a fresh game, so findings cannot leak from one case into the next. The choice
    // buttons are present, so SELECTs draw no interface-picture finding.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir game;
        writeGameBase(game);
        writeGameText(game, "data/script/start.txt", c.start);
        // The loose anime\Movie.IMG and the archived img\bg.png serve only the name-case case, but
        // they sit in every game, so the other reports must show nothing from them.
        writeGameText(game, "data/anime/Movie.IMG", "1 1 1\n");
        ASSERT_TRUE(writeArchiveFile(game.path() + "data/pictures.dat", 1,
                                     {{"img\\bg.png", picture(), 5}}));
        const CommandRun run = runTool("lint " + game.path());
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, c.report);
    }
}

TEST(LintTest, JsonLinesForEditors) {
    TempDir game;
    writeGameBase(game);
    // The GOTO's argument, quotes and backslash included, becomes the label name. The JSON line
    // below escapes each quote as \" and the backslash as \\.
    writeGameText(game, "data/script/start.txt", ".GOTO \"終\\章\"\n");
    const CommandRun run = runTool("lint --format json " + game.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "{\"file\": \"data/script/start.txt\", \"line\": 1, \"column\": 1, "
                       "\"severity\": \"error\", \"message\": \"GOTO to missing label "
                       "'\\\"終\\\\章\\\"'\", \"code\": \"missing-label\"}\n");
    // An unknown format is refused with status 2, which is kept apart from the 1 that findings
    // give.
    EXPECT_EQ(runTool("lint --format yaml " + game.path()).status, 2);
}

// What the engine reads silently wrong, one small game each: the one finding it gives, with
// its place (path:line:column), severity and code. Each game is complete but for its fault.
TEST(LintTest, FindsEverySilentFailure) {
    using Setup = std::function<void(const TempDir&)>;
    // Each helper returns a Setup that copies its arguments into the closure. The closures are
    // kept in the cases array and run later, after the helper's call has ended.
    const auto start = [](std::string text) {
        return [text](const TempDir& game) { writeGameText(game, "data/script/start.txt", text); };
    };
    const auto raw = [](std::string path, std::string bytes) {
        return [path, bytes](const TempDir& game) { game.write(path, bytes); };
    };
    // A member of system.dat, stored as it is written.
    const auto packed = [](std::string name, std::string bytes) {
        // Each call writes data/system.dat anew with this one member, so the member's bytes and
        // line ends are exactly those the case gives.
        return [name, bytes](const TempDir& game) {
            ASSERT_TRUE(
                writeArchiveFile(game.path() + "data/system.dat", 1,
                                 {{name, std::vector<uint8_t>(bytes.begin(), bytes.end())}}));
        };
    };
    const auto system = [](std::string text) {
        return [text](const TempDir& game) { writeGameText(game, "data/config/system.txt", text); };
    };
    // Pictures the decoder refuses as they stand: 16 bits per sample and a palette (which
    // libpng converts) and one wider than the decoder allows (which stays refused).
    const std::string suite = std::string(VELMIRA_TEST_DATA_DIR) + "/pngsuite/";
    // The palette file is kept as bytes for the archive case and turned into text for the loose
    // case.
    const std::vector<uint8_t> palette = readFile(suite + "basn3p08.png");
    const auto text = [](const std::vector<uint8_t>& file) {
        return std::string(file.begin(), file.end());
    };
    const std::string deep = text(readFile(suite + "basn2c16.png"));
    const std::string wide =
        text(makePng({kMaxPictureSide + 1, 1, 8, 2}, zlibCompress(std::vector<uint8_t>(7))));
    // place, severity and code must match exactly, while 'says' only needs to appear somewhere in
    // the finding.
    struct Case {
        const char* what;
        Setup setup;
        const char* place; // path:line:column; null: a clean game
        const char* severity;
        const char* code;
        const char* says; // a part of the message
    } cases[] = {
        {"a script packed in UTF-8", packed("script\\start.txt", ".wait 0\r\n夜だ\r\n.wait 0\r\n"),
         "data/script/start.txt:2:1", "error", "not-shift-jis", "UTF-8"},
        // Loose texts are read as pack stores them: UTF-8 (a byte-order mark and LF line
        // ends too) is no finding, and places count the UTF-8 file's characters.
        {"a loose UTF-8 script's finding, at its place in the UTF-8 line",
         raw("data/script/start.txt",
             "\xEF\xBB\xBF; 夜\n.SELECT\n  行く left\nStay\n.CASE 1\n.ENDSEL\n"),
         "data/script/start.txt:3:5", "error", "choice-text-blank",
         "reads 'left' as the condition"},
        {"a loose UTF-8 text with a character Shift-JIS cannot spell",
         raw("data/anime/cat.img", "Type=actor\n; café\n"), "data/anime/cat.img:2:6", "error",
         "not-shift-jis", "U+00E9 (é) has no Shift-JIS spelling"},
        {"a loose UTF-8 start script with a character Shift-JIS cannot spell",
         raw("data/script/start.txt", ".wait 0\n; café\n"), "data/script/start.txt:2:6", "error",
         "not-shift-jis", "U+00E9"},
        {"a byte Shift-JIS has no character for",
         raw("data/script/start.txt", "ab\xFD\r\n.wait 0\r\n"), "data/script/start.txt:1:3",
         "error", "not-shift-jis", "0xFD"},
        {"a configuration file packed in UTF-8",
         packed("config\\system.txt", "[System.Info]\r\nTitle=夜\r\n"),
         "data/config/system.txt:2:7", "error", "not-shift-jis", "UTF-8"},
        {"line ends of LF alone in a member",
         packed("script\\start.txt", ".wait 0\r\n.wait 1\n.wait 2\r\n"),
         "data/script/start.txt:2:8", "error", "lf-line-ends", "CR LF"},
        // Loose pictures are judged as pack stores them: what libpng converts is no
        // finding; a member of an archive is a player's game and is not converted.
        {"a loose 16-bit picture", raw("data/img/deep.png", deep), nullptr},
        {"a loose palette picture", raw("data/img/palette.png", text(palette)), nullptr},
        {"a palette picture packed in an archive",
         [&](const TempDir& game) {
             // The same palette picture that draws nothing when loose draws picture-refused here,
             // because an archive member is judged unconverted.
             ASSERT_TRUE(writeArchiveFile(game.path() + "data/pictures.dat", 1,
                                          {{"img\\palette.png", palette, 5}}));
         },
         "data/img/palette.png:1:1", "error", "picture-refused", "palette"},
        {"a loose picture beyond the engine's size, which no conversion helps",
         raw("data/img/wide.png", wide), "data/img/wide.png:1:1", "error", "picture-refused",
         "libpng cannot convert it either"},
        {"a picture of another kind that a script shows",
         [](const TempDir& game) {
             // The bytes are no PNG. The finding lands on the script line that shows the picture,
             // not on the picture file.
             game.write("data/img/bg.jpg", std::string("\xff\xd8\xff"));
             writeGameText(game, "data/script/start.txt", ".img 1 bg.jpg\n");
         },
         "data/script/start.txt:1:1", "error", "picture-refused", "not a PNG"},
        {"a layer definition's frame naming a missing picture",
         [](const TempDir& game) {
             // The layer file's base picture exists, but frame #1 names eyes.png, which does not.
             // The finding lands on the script line that shows cat.img#1 and names the layer file.
             writeGameText(game, "data/anime/cat.img",
                           "Type=actor\nBase=body.png\n#1\nFace=eyes.png\n");
             game.write("data/img/body.png", picture());
             writeGameText(game, "data/script/start.txt", ".img 1 cat.img#1\n");
         },
         "data/script/start.txt:1:1", "error", "missing-file",
         "missing picture 'img\\eyes.png': named by anime\\cat.img"},
        {"a script above the engine's limit",
         [](const TempDir& game) {
             game.write("data/script/huge.txt", std::string());
             // resize_file fills the empty file with zero bytes up to one past
             // kMaxTextMemberBytes, so the size alone decides the finding and the content plays no
             // part. The expected message states the limit as 16 MiB.
             std::filesystem::resize_file(game.path() + "data/script/huge.txt",
                                          uintmax_t{kMaxTextMemberBytes} + 1);
         },
         "data/script/huge.txt:1:1", "error", "member-too-large", "16 MiB"},
        {"the configuration packed in game.dat",
         [](const TempDir& game) {
             // The loose configuration is removed and a list of its own kind is packed into
             // game.dat instead. The finding reports it as mounted too late, and its message names
             // system.dat.
             std::filesystem::remove_all(game.path() + "data/config");
             ASSERT_TRUE(writeArchiveFile(
                 game.path() + "data/game.dat", 1,
                 {{"config\\config.txt", {'s', 'y', 's', '.', 't', 'x', 't', '\r', '\n'}},
                  {"config\\sys.txt", {'[', 'S', '.', 'I', ']', '\r', '\n'}}}));
         },
         "data/config/config.txt:1:1", "error", "config-mounted-late", "system.dat"},
        {"no configuration at all",
         [](const TempDir& game) { std::filesystem::remove_all(game.path() + "data/config"); },
         "data/config/config.txt:1:1", "warning", "no-configuration", "640 x 480"},
        {"a misspelt key", system("[System.Setting]\nScreenWidht=800\n"),
         "data/config/system.txt:2:1", "warning", "unknown-config-key", "ScreenWidht"},
        {"a key defined twice", system("[System.Info]\nTitle=One\n[System.Info]\nTitle=Two\n"),
         "data/config/system.txt:4:1", "warning", "duplicate-config-key",
         "data/config/system.txt:2"},
        {"a configuration file the list names but the game lacks",
         [](const TempDir& game) {
             writeGameText(game, "data/config/config.txt", "system.txt\nsound.txt\n");
         },
         "data/config/config.txt:2:1", "error", "missing-file", "config\\sound.txt"},
        {"a speaker's colour group out of range", system("[Define.Speaker]\nユキ=10\n"),
         "data/config/system.txt:2:1", "error", "speaker-group", "'10'"},
        {"a font the configuration names and the game lacks",
         system("[Define.Font]\nＭＳ ゴシック=gothic.ttf\n"), "data/config/system.txt:2:1", "error",
         "missing-file", "font\\gothic.ttf"},
        {"a splash picture the game lacks", system("[System.Option]\nSplashImage=splash.png\n"),
         "data/config/system.txt:2:1", "error", "missing-file", "img\\splash.png"},
        {"a title with a blank", system("[System.Info]\n  Title=Night Station\n"),
         "data/config/system.txt:2:14", "error", "value-cut-at-blank", "'Night' is read"},
        {"no OK button on the save screen",
         [](const TempDir& game) {
             std::filesystem::remove(game.path() + "data/img/sys_save_ok.png");
         },
         "data/img/sys_save_ok.png:1:1", "error", "missing-interface-picture", "save screen"},
        {"no scroll bar in the history",
         [](const TempDir& game) {
             std::filesystem::remove(game.path() + "data/img/sys_log_bar.png");
         },
         "data/img/sys_log_bar.png:1:1", "warning", "missing-interface-picture", "scroll bar"},
        {"narration right before a speaker's line", start("夜だった。\nユキ:こんにちは\n.wait 0\n"),
         "data/script/start.txt:2:1", "error", "speaker-holds-line-break", "'夜だった。/ユキ'"},
        {"a speaker's name with markup", start("ユキ(雪):こんにちは\n.wait 0\n"),
         "data/script/start.txt:1:1", "warning", "speaker-holds-markup", "ユキ(雪)"},
        {"a speaker's name with a slash of its own", start("\n\nユキ/ハル:やあ\n.wait 0\n"),
         "data/script/start.txt:3:1", "warning", "speaker-holds-markup", "ユキ/ハル"},
        {"a speaker the configuration does not name",
         start("ハル:おう\n.wait 0\nハル:また\n.wait 0\n"), "data/script/start.txt:1:1", "warning",
         "unknown-speaker", "'ハル'"},
        {"a choice text with a blank", start(".SELECT\n  Go left\nStay\n.CASE 1\n.ENDSEL\n"),
         "data/script/start.txt:2:5", "error", "choice-text-blank",
         "reads 'left' as the condition"},
        {"a script nothing reaches",
         [](const TempDir& game) { writeGameText(game, "data/script/aside.txt", ".wait 0\n"); },
         "data/script/aside.txt:1:1", "warning", "unreached-script", "reaches"},
        {"fadeout to a missing picture", start(".fadeout gone.png 100\n"),
         "data/script/start.txt:1:1", "error", "missing-file", "img\\gone.png"},
        {"a wipe through a missing rule", start(".wipe rule.png 100\n"),
         "data/script/start.txt:1:1", "error", "missing-file", "rule picture"},
        {"a flash of an unknown colour", start(".flash mauve 2\n"), "data/script/start.txt:1:1",
         "error", "unknown-colour", "mauve"},
        {"a missing movie", start(".movie op.ogv\n"), "data/script/start.txt:1:1", "error",
         "missing-file", "movie 'op.ogv'"},
    };
    // Every game starts with '.wait 0' as its start script, so that the start script exists. A
    // setup may overwrite it, or add files beside it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir game;
        writeGameBase(game);
        writeGameText(game, "data/script/start.txt", ".wait 0\n");
        c.setup(game);
        const CommandRun run = runTool("lint " + game.path());
        // A clean game's summary counts vary, so only the summary's ending is checked.
        if (!c.place) {
            EXPECT_NE(run.out.find(": no problems\n"), std::string::npos) << run.out;
            EXPECT_EQ(run.status, 0);
            continue;
        }
        const std::string prefix = std::string(c.place) + ": " + c.severity + ": ";
        const std::string suffix = std::string(" [") + c.code + "]\n";
        // rfind(prefix, 0) returns 0 only when the output begins with the prefix.
        EXPECT_EQ(run.out.rfind(prefix, 0), 0u) << run.out;
        // Guards the substr below. If the output were shorter than the suffix, size() -
        // suffix.size() would wrap around and substr would throw.
        ASSERT_GE(run.out.size(), suffix.size()) << run.out;
        EXPECT_EQ(run.out.substr(run.out.size() - suffix.size()), suffix) << run.out;
        // The first newline being the last character proves the output is exactly one line, the
        // finding, with no summary after it.
        EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << "one finding: " << run.out;
        EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
        // Warnings alone leave the exit status 0.
        EXPECT_EQ(run.status, std::string(c.severity) == "error" ? 1 : 0);
    }
}

} // namespace
} // namespace velmira::test
