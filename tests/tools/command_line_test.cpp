// The command lines of velmira and of every velmira-tool command: --help and --version on
// standard output with status 0, a usage error on standard error with status 2, and the
// options --help explains the same as those the manual page lists.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_command.h"

namespace velmira {
namespace {

const std::string kVelmira = VELMIRA_BINARY_PATH;
const std::string kTool = VELMIRA_TOOL_PATH;

struct Streams {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs a command line (no standard input) and keeps both streams apart.
Streams run(const std::string& commandLine) {
    Streams s;
    const test::CommandRun out = test::runCommand(commandLine + " 2>/dev/null </dev/null");
    const test::CommandRun err = test::runCommand(commandLine + " 2>&1 >/dev/null </dev/null");
    s.status = out.status;
    s.out = out.out;
    s.err = err.out;
    EXPECT_EQ(out.status, err.status) << commandLine;
    return s;
}

// The tool's commands, as its --help lists them ("  NAME  summary").
std::vector<std::string> toolCommands() {
    std::vector<std::string> names;
    std::istringstream help(run(kTool + " --help").out);
    const std::regex line(R"(^  ([a-z-]+) +\S.*)");
    std::smatch m;
    for (std::string text; std::getline(help, text);)
        if (std::regex_match(text, m, line)) names.push_back(m[1]);
    return names;
}

// The options a --help text explains: the lines that start with "  --NAME".
std::set<std::string> helpOptions(const std::string& help) {
    std::set<std::string> names;
    std::istringstream in(help);
    const std::regex line(R"(^  --([a-z][a-z-]*)\b.*)");
    std::smatch m;
    for (std::string text; std::getline(in, text);)
        if (std::regex_match(text, m, line)) names.insert(m[1]);
    return names;
}

// The options a --help text's usage (up to its first blank line) shows.
std::set<std::string> usageOptions(const std::string& help) {
    std::set<std::string> names;
    const std::string usage = help.substr(0, help.find("\n\n"));
    const std::regex option(R"(--([a-z][a-z-]*))");
    for (std::sregex_iterator it(usage.begin(), usage.end(), option), end; it != end; ++it)
        names.insert((*it)[1]);
    return names;
}

// Every "\-\-name" in a piece of a manual page.
std::set<std::string> manOptions(const std::string& roff) {
    std::set<std::string> names;
    const std::regex option(R"(\\-\\-([a-z](?:[a-z]|\\-)*))");
    for (std::sregex_iterator it(roff.begin(), roff.end(), option), end; it != end; ++it)
        names.insert(std::regex_replace((*it)[1].str(), std::regex(R"(\\-)"), "-"));
    return names;
}

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text of a manual page from the line that starts with `from` to the next section.
std::string section(const std::string& page, const std::string& from) {
    const size_t start = page.find("\n" + from);
    if (start == std::string::npos) return {};
    const size_t end = page.find("\n.SH", start + 1);
    return page.substr(start, end == std::string::npos ? end : end - start);
}

TEST(CommandLine, EveryProgramAndCommandFollowsTheConventions) {
    const std::vector<std::string> commands = toolCommands();
    ASSERT_GE(commands.size(), 6u);
    std::vector<std::pair<std::string, std::string>> programs = {{kVelmira, "velmira"},
                                                                 {kTool, "velmira-tool"}};
    for (const std::string& c : commands)
        programs.emplace_back(kTool + " " + c, "velmira-tool");
    for (const auto& [program, name] : programs) {
        SCOPED_TRACE(program);
        const Streams help = run(program + " --help");
        EXPECT_EQ(help.status, 0);
        EXPECT_TRUE(help.out.starts_with("usage: ")) << help.out;
        EXPECT_EQ(help.err, "");

        const Streams version = run(program + " --version");
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out, name + " " VELMIRA_VERSION "\n");
        EXPECT_EQ(version.err, "");

        for (const char* wrong : {"--no-such-option", "--help=yes"}) {
            const Streams usage = run(program + " " + wrong);
            EXPECT_EQ(usage.status, 2) << wrong;
            EXPECT_EQ(usage.out, "") << wrong;
            EXPECT_NE(usage.err.find("usage:"), std::string::npos) << wrong << ": " << usage.err;
        }
    }
    // A command's operands are checked too: none given is a usage error.
    for (const std::string& c : commands) {
        const Streams bare = run(kTool + " " + c);
        EXPECT_EQ(bare.status, 2) << c;
        EXPECT_EQ(bare.out, "") << c;
    }
    EXPECT_EQ(run(kTool).status, 2);
    EXPECT_EQ(run(kTool + " frobnicate").status, 2);
}

// A value an option cannot take is named, with what the option takes, before the usage.
TEST(CommandLine, ABadValueIsNamedWithWhatItsOptionTakes) {
    const struct {
        const char* arguments;
        const char* first;
    } cases[] = {
        {"explore --jobs 0 g", "velmira-tool explore: --jobs 0: a number of runs from 1 to 256"},
        {"explore --max-minutes=x g",
         "velmira-tool explore: --max-minutes x: a number of minutes from 1 to 60000"},
        {"explore --shard 4/3 g", "velmira-tool explore: --shard 4/3: K/N, a shard K from 1 to N"},
        {"explore --format xml g", "velmira-tool explore: --format xml: text or json"},
        {"list --format xml a.dat", "velmira-tool list: --format xml: text or json"},
        {"lint --format=yaml g", "velmira-tool lint: --format yaml: text or json"},
        {"pack out.dat --revision 1 --key 256 dir",
         "velmira-tool pack: --key 256: a key from 0 to 255"},
    };
    for (const auto& c : cases) {
        const Streams s = run(kTool + " " + c.arguments);
        EXPECT_EQ(s.status, 2) << c.arguments;
        EXPECT_EQ(s.err.substr(0, s.err.find('\n')), c.first) << c.arguments;
        EXPECT_NE(s.err.find("\nusage: velmira-tool "), std::string::npos) << c.arguments;
    }
}

TEST(CommandLine, HelpAndManualPageListTheSameOptions) {
    const std::string velmiraPage = readText(VELMIRA_SOURCE_DIR "/dist/velmira.6");
    ASSERT_FALSE(velmiraPage.empty());
    EXPECT_EQ(helpOptions(run(kVelmira + " --help").out),
              manOptions(section(velmiraPage, ".SH OPTIONS")));
    // The synopsis and the usage line show them all too.
    const std::string velmiraHelp = run(kVelmira + " --help").out;
    EXPECT_EQ(helpOptions(velmiraHelp), manOptions(section(velmiraPage, ".SH SYNOPSIS")));
    EXPECT_EQ(helpOptions(velmiraHelp), usageOptions(velmiraHelp));

    // velmira-tool(1): each command's synopsis line, and --help and --version for all.
    const std::string toolPage = readText(VELMIRA_SOURCE_DIR "/dist/velmira-tool.1");
    const std::string synopsis = section(toolPage, ".SH SYNOPSIS");
    ASSERT_FALSE(synopsis.empty());
    const std::set<std::string> common = {"help", "version"};
    const std::set<std::string> options = manOptions(section(toolPage, ".SH OPTIONS"));
    for (const std::string& o : common)
        EXPECT_TRUE(options.contains(o)) << o;
    for (const std::string& c : toolCommands()) {
        SCOPED_TRACE(c);
        const size_t start = synopsis.find(".B velmira-tool " + c + "\n");
        ASSERT_NE(start, std::string::npos);
        const size_t end = synopsis.find("\n.br", start);
        const std::set<std::string> page = manOptions(synopsis.substr(start, end - start));
        const std::string helpText = run(kTool + " " + c + " --help").out;
        std::set<std::string> help = helpOptions(helpText);
        EXPECT_EQ(usageOptions(helpText), page);
        for (const std::string& o : common)
            EXPECT_EQ(help.erase(o), 1u) << o;
        EXPECT_EQ(help, page);
        // The command's description explains each of its options.
        const std::string commands = section(toolPage, ".SH COMMANDS");
        const size_t entry = commands.find(".B " + c + "\n");
        ASSERT_NE(entry, std::string::npos);
        const size_t next = commands.find("\n.TP", entry);
        for (const std::string& o : manOptions(commands.substr(entry, next - entry)))
            EXPECT_TRUE(page.contains(o)) << o;
        for (const std::string& o : page)
            EXPECT_TRUE(manOptions(commands.substr(entry, next - entry)).contains(o)) << o;
    }
}

} // namespace
} // namespace velmira
