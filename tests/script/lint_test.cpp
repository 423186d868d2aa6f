#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "platform/encoding.h"
#include "resource/archive_writer.h"
#include "resource/temp_dir.h"
#include "support/run_command.h"

namespace velmira::test {
namespace {

CommandRun runTool(const std::string& arguments) {
    return runCommand(std::string(VELMIRA_TOOL_PATH) + " " + arguments);
}

// Game files are written from UTF-8 text as the engine reads them: Shift-JIS, CR LF.
void writeGameText(const TempDir& dir, const std::string& path, const std::string& utf8Text) {
    std::string text;
    for (char c : platform::utf8ToSjis(utf8Text)) {
        if (c == '\n')
            text += "\r\n";
        else
            text += c;
    }
    dir.write(path, text);
}

TEST(LintTest, ReportsOneLinePerProblem) {
    TempDir game;
    writeGameText(game, "data/config/config.txt", "flags.txt\n");
    writeGameText(game, "data/config/flags.txt", "[Define.Flag]\nL000=a\nG000=所持金\nF000=seen\n");
    game.write("data/img/bg.png", std::string("loose picture"));
    game.write("data/bgm/theme.ogg", std::string("loose music"));
    game.write("data/voice/keeper/hello.ogg", std::string("loose voice"));
    ASSERT_TRUE(writeArchiveFile(game.path() + "data/pictures.dat", 1,
                                 {{"img\\inarchive.png", {1, 2, 3}, 5}}));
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
    writeGameText(game, "data/map/room.txt",
                  "ICON:lamp 3 lamp.png\nPLACE:lens 1 2 glow.png 3 4\nPLACE:window 5 6\n");
    game.write("data/img/lamp.png", std::string("loose picture"));

    const CommandRun run = runTool("lint " + game.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              "start.txt:2: GOTO to missing label '終章'\n"
              "start.txt:4: CALL of missing script 'gone.txt'\n"
              "start.txt:5: unknown command 'Wait' (command names are case-sensitive: 'wait')\n"
              "start.txt:6: missing picture 'img\\sys_select_item.png'\n"
              "start.txt:8: undefined variable 'unknown'\n"
              "start.txt:11: CASE outside a SELECT\n"
              "start.txt:14: '.ELSE ;' is not the ELSE of the IF on line 12: only '.ELSE' alone "
              "is; this line skips the statement after it instead\n"
              "start.txt:17: expression '(1))' fails to evaluate (malformed)\n"
              "start.txt:18: assignment to undefined variable 'nobody'\n"
              "start.txt:19: assignment to record flag 'seen' changes nothing\n"
              "start.txt:20: missing picture 'img\\missing.png'\n"
              "start.txt:22: missing music 'bgm\\lost.ogg'\n"
              "start.txt:26: missing voice 'voice\\keeper\\bye.ogg'\n"
              "start.txt:30: unbalanced '}'\n"
              "start.txt:31: expression '1/0' fails to evaluate (division by zero)\n"
              "start.txt:33: message text at the end of the file is never shown\n"
              "sub.txt:1: missing picture 'img\\sys_select_item.png'\n"
              "sub.txt:1: SELECT without a .CASE line\n"
              "sub.txt:3: unbalanced '{'\n"
              "other.txt:3: missing picture 'img\\glow.png'\n"
              "other.txt:4: icon 'moon' is not in map\\room.txt: the choice is left out\n"
              "other.txt:5: place 'attic' is not in map\\room.txt: the choice is left out\n"
              "other.txt:8: missing map file 'map\\nomap.txt'\n");
}

TEST(LintTest, MissingStartScriptAndCleanGame) {
    TempDir empty;
    const CommandRun missing = runTool("lint " + empty.path());
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "start.txt:0: the start script is missing\n");

    TempDir clean;
    writeGameText(clean, "data/script/start.txt", "Hello\n.wait 0\n.GOTO #top\n#top\n");
    const CommandRun ok = runTool("lint " + clean.path());
    EXPECT_EQ(ok.status, 0);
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
    struct Case {
        const char* what;
        std::string start;
        std::string report;
    } cases[] = {
        {"a SELECT without its .ENDSEL", ".SELECT\nOne\nTwo\n.CASE 1\n.wait 1\n.CASE 2\n.wait 2\n",
         "start.txt:1: SELECT without its .ENDSEL: after the chosen branch the script runs on to "
         "the end of the file\n"},
        {"a .CASE no choice reaches",
         ".SELECT\nOne\nTwo\n.CASE 1 3\n.wait 1\n.CASE 2\n.ENDSEL\n.CASE 1\n",
         "start.txt:4: .CASE 3 is never chosen: the SELECT on line 1 has 2 choices\n"
         "start.txt:8: CASE outside a SELECT\n"},
        {"a message of five lines and one of three",
         "一行目\n二行目\n三行目\n四行目\n五行目\n.wait 0\n一\n二\n三\n.wait 0\n",
         "start.txt:1: message of 5 lines does not fit the box, which holds 3\n"},
        {"a novel page of fifteen lines", novelPage,
         "start.txt:30: message runs below the novel page, which holds 14 lines: end the page "
         "before it ('.' alone)\n"},
        {"click challenges whose variables do not work",
         ".custom won 1\n.custom 1 nobody\n.custom\n",
         "start.txt:1: custom sets undefined variable 'won': its result is lost\n"
         "start.txt:1: missing picture 'img\\sys_box_clock_c.png'\n"
         "start.txt:1: missing picture 'img\\sys_box_flash.png'\n"
         "start.txt:2: custom sets no variable: its result is lost\n"
         "start.txt:2: undefined variable 'nobody'\n"
         "start.txt:3: custom sets no variable: its result is lost\n"
         "start.txt:3: custom without an enable variable never runs\n"},
        {"names whose capitals miss a member", ".img 1 BG.png bg.png\n.img 1 Movie.IMG\n",
         "start.txt:1: 'img\\BG.png' misses the archive member 'img\\bg.png': member names are "
         "stored in lower case\n"
         "start.txt:2: 'anime\\Movie.IMG' is found only as a loose file: packed, it is stored "
         "as 'anime\\movie.img', which this name misses\n"},
        {"names that leave the game's data",
         ".img 1 ..\\..\\x.png\n.se /etc/passwd\n.CALL ..\\x.txt\n",
         "start.txt:1: picture '..\\..\\x.png' leaves the game's data: the engine refuses the "
         "name\n"
         "start.txt:2: sound '/etc/passwd' leaves the game's data: the engine refuses the name\n"
         "start.txt:3: CALL of script '..\\x.txt', which leaves the game's data: the engine "
         "refuses the name\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir game;
        writeGameText(game, "data/script/start.txt", c.start);
        game.write("data/anime/Movie.IMG", std::string("loose definition"));
        ASSERT_TRUE(writeArchiveFile(
            game.path() + "data/pictures.dat", 1,
            {{"img\\bg.png", {1, 2, 3}, 5}, {"img\\sys_select_item.png", {1, 2, 3}, 5}}));
        const CommandRun run = runTool("lint " + game.path());
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, c.report);
    }
}

TEST(LintTest, JsonLinesForEditors) {
    TempDir game;
    writeGameText(game, "data/script/start.txt", ".GOTO \"終\\章\"\n");
    const CommandRun run = runTool("lint --format json " + game.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "{\"file\": \"start.txt\", \"line\": 1, \"message\": \"GOTO to missing "
                       "label '\\\"終\\\\章\\\"'\"}\n");
    EXPECT_EQ(runTool("lint --format yaml " + game.path()).status, 2);
}

} // namespace
} // namespace velmira::test
