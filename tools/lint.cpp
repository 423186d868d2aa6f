// velmira-tool lint [--format json] GAME_DIR: reads every script reachable from
// "start.txt" (through CALL and LOAD, choice branches included) the way the engine does —
// the archives and loose files of GAME_DIR/data/, the same line splitting, script
// structure, statement splitting and expression evaluator — and reports what would
// misbehave at run time, one line each:
//
//   start.txt:12: GOTO to missing label 'ending'
//
// Choices are checked against what the menu needs: the text choices' button picture, and
// for a map choice its map file, the icon and place each line names and their pictures;
// a SELECT's .CASE lines against its number of choices and its .ENDSEL. Messages are laid
// out by the engine's own message window with the fonts the game's window would use (its
// own from [Define.Font], else the machine's), in the display mode the script set, and
// one that runs below the box (adv) or the page (novel) is reported.
//
// A game with nothing to report gets one summary line:
//
//   12 scripts, 340 messages, 5 choices: no problems
//
// With --format json each finding is one JSON object on a line ({"file": ..., "line":
// ..., "message": ...}) and nothing else is printed.
//
// File names and messages are UTF-8. Exit status 1 when anything was reported, 0 when
// nothing was, 2 for a wrong command line. Nothing is written.
#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "graphics/named_colours.h"
#include "platform/encoding.h"
#include "resource/archive.h"
#include "resource/config.h"
#include "resource/preferences.h"
#include "resource/save_folder.h"
#include "resource/sjis.h"
#include "resource/text_lines.h"
#include "resource/trace.h"
#include "script/command_table.h"
#include "script/expression.h"
#include "script/flag_store.h"
#include "script/message_sink.h"
#include "script/script_library.h"
#include "script/script_structure.h"
#include "script/statement.h"
#include "text/game_fonts.h"
#include "text/glyph_renderer.h"
#include "text/message_window.h"
#include "tools/commands.h"
#include "ui/choice_map.h"
#include "ui/choice_menu.h"
#include "ui/click_challenge.h"

namespace velmira::tool {
namespace {

std::string utf8(std::string_view sjis) {
    return platform::sjisToUtf8(sjis);
}

bool isTextLine(std::string_view line) {
    return lineKind(line) == LineKind::Text;
}

// A name with an ASCII capital: an archive stores its members in lower case, and the
// lookup compares bytes, so such a name misses the member.
std::string lowerAscii(std::string_view sjisName) {
    std::string lower(sjisName);
    for (size_t i = 0; i < lower.size(); i += sjis::characterLength(lower, i)) {
        if (lower[i] >= 'A' && lower[i] <= 'Z') lower[i] = static_cast<char>(lower[i] - 'A' + 'a');
    }
    return lower;
}

enum class Format : uint8_t { Text, Json };

std::string counted(size_t count, const char* noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// Variables for a static evaluation: every name gets its own non-zero value, and the
// names that no flag defines are collected.
class LintVariables final : public VariableSource {
  public:
    explicit LintVariables(const FlagStore& flags) : flags_(flags) {}
    int32_t lookupVariable(std::string_view name) override {
        sawVariable = true;
        if (!flags_.isDefined(name) &&
            std::find(undefined.begin(), undefined.end(), name) == undefined.end()) {
            undefined.emplace_back(name);
        }
        return 1000003 * static_cast<int32_t>(++count_);
    }
    bool sawVariable = false;
    std::vector<std::string> undefined;

  private:
    const FlagStore& flags_;
    int count_ = 0;
};

class Linter {
  public:
    Linter(const std::string& gameDir, Format format, platform::FontEngine& fonts)
        : dataFolder_(gameDir + (gameDir.empty() || gameDir.back() == '/' ? "" : "/") + "data/"),
          format_(format), fonts_(fonts), archives_(dataFolder_, silent_),
          saveFolder_(SaveFolder::none()), flags_(silent_, saveFolder_) {}

    int run() {
        archives_.mountAll();
        ConfigStore config;
        config.load(archives_);
        flags_.load(config);
        // The message window as the engine builds it: the game's fonts first.
        loadGameFonts(config, archives_, fonts_);
        window_ = std::make_unique<MessageWindow>(fonts_, glyphs_, archives_, preferences_);
        setMode(ScriptMode::Adv);

        queue_.push_back("start.txt");
        visited_.insert("start.txt");
        while (!queue_.empty()) {
            const std::string name = queue_.front();
            queue_.pop_front();
            lintScript(name);
        }
        if (!reported_ && format_ == Format::Text) {
            std::printf("%s, %s, %s: no problems\n", counted(visited_.size(), "script").c_str(),
                        counted(messages_, "message").c_str(), counted(choices_, "choice").c_str());
        }
        return reported_ ? kExitFailure : kExitOk;
    }

  private:
    struct Report {
        uint32_t line;
        std::string message; // UTF-8
    };

    void lintScript(const std::string& name) {
        ScriptFile script;
        if (!script.load(archives_, name)) {
            // Only the start script gets here unread; the others were checked when named.
            print(utf8(name), 0, "the start script is missing");
            reported_ = true;
            return;
        }
        script_ = &script;
        const TextLines& lines = script.lines;
        reports_.clear();
        // The voice folder is the engine's, not a script's: it carries over into the
        // scripts checked after the one that set it, in the order the scripts are followed.

        std::vector<uint32_t> openBlocks;
        selects_.clear();
        pending_.clear();
        for (int i = 0; i < lines.count(); ++i) {
            const std::string_view text = lines.view(i);
            const uint32_t number = static_cast<uint32_t>(i) + 1;
            const LineKind kind = lineKind(text);
            // Text lines join into one message, shown at the next line of another kind.
            if (kind == LineKind::Text) {
                if (pending_.empty()) pendingLine_ = number;
                if (!pending_.empty()) pending_.push_back('/');
                pending_.append(text);
                continue;
            }
            if (!pending_.empty()) showMessage();
            pending_.clear();
            switch (kind) {
            case LineKind::BlockOpen:
                openBlocks.push_back(number);
                break;
            case LineKind::BlockClose:
                if (openBlocks.empty())
                    report(number, "unbalanced '}'");
                else
                    openBlocks.pop_back();
                break;
            case LineKind::Assignment:
                lintAssignment(number, text.substr(1));
                break;
            case LineKind::Statement:
                lintStatement(i, text.substr(1));
                break;
            default:
                break;
            }
        }
        for (uint32_t line : openBlocks)
            report(line, "unbalanced '{'");
        for (const OpenSelect& select : selects_) {
            report(select.line, "SELECT without its .ENDSEL: after the chosen branch the script "
                                "runs on to the end of the file");
        }

        // A run of text lines at the very end is never shown: nothing ends the message.
        pending_.clear();
        int last = lines.count() - 1;
        if (last >= 0 && isTextLine(lines.view(last))) {
            while (last > 0 && isTextLine(lines.view(last - 1)))
                --last;
            report(static_cast<uint32_t>(last) + 1,
                   "message text at the end of the file is never shown");
        }

        std::stable_sort(reports_.begin(), reports_.end(),
                         [](const Report& a, const Report& b) { return a.line < b.line; });
        const std::string file = utf8(name);
        for (const Report& r : reports_)
            print(file, r.line, r.message);
        script_ = nullptr;
    }

    void print(const std::string& file, uint32_t line, const std::string& message) const {
        if (format_ == Format::Json) {
            std::printf("{\"file\": %s, \"line\": %u, \"message\": %s}\n", jsonString(file).c_str(),
                        line, jsonString(message).c_str());
        } else {
            std::printf("%s:%u: %s\n", file.c_str(), line, message.c_str());
        }
    }

    // ---- messages as the window lays them out ----

    void setMode(ScriptMode mode) {
        mode_ = mode;
        window_->switchLayout(isNovelMode(mode));
        window_->clearPage(static_cast<int32_t>(mode));
    }

    void showMessage() {
        ++messages_;
        // Only "adv" and "novel" show messages.
        if (mode_ != ScriptMode::Adv && mode_ != ScriptMode::Novel) return;
        const bool novel = mode_ == ScriptMode::Novel;
        const size_t colon = pending_.find(':');
        std::string_view name, text = pending_;
        if (colon != std::string::npos) {
            name = text.substr(0, colon);
            text = text.substr(colon + 1);
        }
        window_->setText(text);
        window_->setName(name, novel);
        window_->reveal(-1);
        const int32_t bottom = window_->textBottom();
        if (window_->penY() + MessageWindow::kCharacterSize <= bottom) return;
        // A novel page's first line is one line below its top (each message starts a line).
        const int32_t top =
            novel ? kNovelRect.top + MessageWindow::kLineHeight : kBottomBoxRect.top;
        const int32_t holds =
            (bottom - top - MessageWindow::kCharacterSize) / MessageWindow::kLineHeight + 1;
        if (novel) {
            report(pendingLine_, "message runs below the novel page, which holds " +
                                     std::to_string(holds) +
                                     " lines: end the page before it ('.' alone)");
            window_->clearPage(static_cast<int32_t>(mode_)); // one report per page
        } else {
            const int32_t lines = (window_->penY() - top) / MessageWindow::kLineHeight + 1;
            report(pendingLine_, "message of " + std::to_string(lines) +
                                     " lines does not fit the box, which holds " +
                                     std::to_string(holds));
        }
    }

    void report(uint32_t line, std::string message) {
        reports_.push_back({line, std::move(message)});
        reported_ = true;
    }

    void lintStatement(int& index, std::string_view text) {
        const uint32_t number = static_cast<uint32_t>(index) + 1;
        const Statement statement = splitStatement(text);
        switch (statement.kind) {
        case StatementKind::Invalid:
            report(number, "statement keyword longer than 999 bytes");
            break;
        case StatementKind::If:
            lintExpression(number, statement.arguments);
            lintElseAfterIf(index);
            break;
        case StatementKind::Goto: {
            std::string_view label = statement.arguments;
            if (!label.empty() && label[0] == '#') label.remove_prefix(1);
            if (script_->labels.count(label) == 0) {
                report(number, "GOTO to missing label '" + utf8(label) + "'");
            }
            break;
        }
        case StatementKind::Call:
            if (!statement.arguments.empty()) followScript(number, "CALL", statement.arguments);
            break;
        case StatementKind::Load:
            followScript(number, "LOAD", statement.arguments);
            break;
        case StatementKind::Select:
            ++choices_;
            // A SELECT shows its menu in the bottom box.
            if (isNovelMode(mode_)) setMode(ScriptMode::Adv);
            lintSelect(index, statement.arguments);
            break;
        case StatementKind::Case:
            if (selects_.empty())
                report(number, "CASE outside a SELECT");
            else
                lintCase(number, statement.arguments);
            break;
        case StatementKind::EndSel:
            if (!selects_.empty()) selects_.pop_back();
            break;
        case StatementKind::PageBreak:
        case StatementKind::PageBreakHere:
            window_->clearPage(static_cast<int32_t>(mode_));
            break;
        case StatementKind::Command:
            lintCommand(number, statement.keyword, statement.arguments);
            break;
        default:
            break;
        }
    }

    // A false IF takes only an exact ".ELSE" after its statement as its else line: an
    // ELSE statement there that is not one (".ELSE ;") is reported.
    void lintElseAfterIf(int ifIndex) {
        const TextLines& lines = script_->lines;
        uint32_t next = static_cast<uint32_t>(ifIndex) + 1;
        if (!skipStatement(lines, next) || next >= static_cast<uint32_t>(lines.count())) return;
        const std::string_view candidate = lines.view(static_cast<int>(next));
        if (lineKind(candidate) != LineKind::Statement) return;
        if (splitStatement(candidate.substr(1)).kind != StatementKind::Else) return;
        if (isElseLine(candidate)) return;
        report(next + 1,
               "'" + utf8(candidate) + "' is not the ELSE of the IF on line " +
                   std::to_string(ifIndex + 1) +
                   ": only '.ELSE' alone is; this line skips the statement after it instead");
    }

    // A .CASE number above the SELECT's count of choices is never chosen. The numbers are
    // read as the engine reads them: blank-separated words up to the first that does not
    // start with a digit.
    void lintCase(uint32_t number, std::string_view numbers) {
        const OpenSelect& select = selects_.back();
        TokenList words;
        words.split(numbers);
        for (int w = 0; !words.token(w).empty() && isDigit(words.token(w)[0]); ++w) {
            const int32_t chosen = leadingNumber(words.token(w));
            if (chosen > select.choices) {
                report(number, ".CASE " + std::to_string(chosen) +
                                   " is never chosen: the SELECT on line " +
                                   std::to_string(select.line) + " has " +
                                   std::to_string(select.choices) + " choices");
            }
        }
    }

    // An open SELECT waits for its .CASE lines and .ENDSEL; the walk goes on at its first
    // .CASE (the choice lines are no messages). None is opened when no .CASE follows (the
    // engine fails the SELECT).
    void lintSelect(int& index, std::string_view layout) {
        const uint32_t number = static_cast<uint32_t>(index) + 1;
        ChoiceMap map;
        const bool haveMap = !layout.empty() && map.load(archives_, layout);
        if (!layout.empty() && !haveMap) checkMember(number, "map", layout, "map file");
        if (layout.empty()) checkMember(number, "img", ChoiceMenu::kItemImage, "picture");
        TokenList tokens;
        uint32_t next = static_cast<uint32_t>(index) + 1;
        const bool listed = scanChoices(
            script_->lines, next, [&](int, uint32_t choiceIndex, std::string_view choice) {
                // text: "text [visible]"; map: "icon place [visible [enabled]]"
                tokens.split(choice);
                const int first = layout.empty() ? 1 : 2;
                const int lastCondition = layout.empty() ? 1 : 3;
                for (int t = first; t <= lastCondition; ++t) {
                    if (!tokens.token(t).empty()) lintExpression(choiceIndex + 1, tokens.token(t));
                }
                if (haveMap) lintMapChoice(choiceIndex + 1, map, layout, tokens);
            });
        if (!listed) {
            report(number, "SELECT without a .CASE line");
            return;
        }
        int32_t count = 0;
        uint32_t caseLine = static_cast<uint32_t>(index) + 1;
        scanChoices(script_->lines, caseLine, [&](int, uint32_t, std::string_view) { ++count; });
        selects_.push_back({number, count});
        index = static_cast<int>(caseLine) - 1; // the loop goes on at the .CASE line
    }

    // A map choice names an icon and a place of its map file, whose pictures must exist;
    // a choice naming what the map lacks is left out of the menu.
    void lintMapChoice(uint32_t number, const ChoiceMap& map, std::string_view layout,
                       const TokenList& tokens) {
        const std::string mapName = "map\\" + utf8(layout);
        if (const MapIcon* icon = map.icon(tokens.token(0))) {
            checkMember(number, "img", icon->image, "picture");
        } else {
            report(number, "icon '" + utf8(tokens.token(0)) + "' is not in " + mapName +
                               ": the choice is left out");
        }
        if (const MapPlace* place = map.place(tokens.token(1))) {
            if (!place->hoverImage.empty())
                checkMember(number, "img", place->hoverImage, "picture");
        } else {
            report(number, "place '" + utf8(tokens.token(1)) + "' is not in " + mapName +
                               ": the choice is left out");
        }
    }

    void lintAssignment(uint32_t number, std::string_view text) {
        Assignment assignment;
        if (!parseAssignment(text, assignment)) {
            if (text.find('=') == std::string_view::npos)
                report(number, "assignment without '='");
            else
                report(number, "assigned variable name of 251 bytes or more");
            return;
        }
        if (!flags_.isAssignable(assignment.name)) {
            if (flags_.isDefined(assignment.name)) {
                report(number,
                       "assignment to record flag '" + utf8(assignment.name) + "' changes nothing");
            } else {
                report(number, "assignment to undefined variable '" + utf8(assignment.name) + "'");
            }
        }
        lintExpression(number, assignment.expression);
    }

    void lintExpression(uint32_t number, std::string_view text) {
        LintVariables variables(flags_);
        const Evaluation result = evaluateExpression(text, variables);
        for (const std::string& name : variables.undefined) {
            report(number, "undefined variable '" + utf8(name) + "'");
        }
        if (result.ok) return;
        const char* reason = "malformed";
        switch (result.failure) {
        case EvaluationFailure::DivisionByZero:
            if (variables.sawVariable) return; // depends on the values at run time
            reason = "division by zero";
            break;
        case EvaluationFailure::OperandTooLong:
            reason = "an operand of 100 bytes or more";
            break;
        default:
            break;
        }
        report(number, "expression '" + utf8(text) + "' fails to evaluate (" + reason + ")");
    }

    // Checks a command's arguments by the kinds the command table gives them.
    void lintCommand(uint32_t number, std::string_view keyword, std::string_view arguments) {
        const int index = CommandTable::find(keyword);
        if (index < 0) {
            std::string message = "unknown command '" + utf8(keyword) + "'";
            for (const CommandSpec& command : kCommands) {
                if (sjis::equalsIgnoringCase(command.name, keyword)) {
                    message +=
                        " (command names are case-sensitive: '" + std::string(command.name) + "')";
                    break;
                }
            }
            report(number, message);
            return;
        }
        TokenList args;
        args.split(arguments);
        const std::span<const ArgumentKind> kinds =
            kCommands[static_cast<size_t>(index)].argumentKinds();
        for (size_t i = 0; i < kinds.size(); ++i)
            lintArgument(number, kinds[i], args, static_cast<int>(i));
    }

    // The argument at `at` (for LayerItems, every one from there on).
    void lintArgument(uint32_t number, ArgumentKind kind, const TokenList& args, int at) {
        const std::string_view arg = args.token(at);
        switch (kind) {
        case ArgumentKind::Mode: {
            static constexpr std::string_view kModes[] = {"adv", "novel", "novel2", "system",
                                                          "demo"};
            for (size_t i = 0; i < std::size(kModes); ++i) {
                if (sjis::equalsIgnoringCase(arg, kModes[i])) setMode(static_cast<ScriptMode>(i));
            }
            break;
        }
        case ArgumentKind::LayerItems:
            for (int i = at; !args.token(i).empty(); ++i) {
                const ImgItem item = classifyImgItem(args.token(i), 640, 480);
                if (item.kind != ImgItem::Kind::Picture || item.name.empty()) continue;
                if (sjis::endsWithIgnoringCase(item.name, ".img")) {
                    checkMember(number, "anime", item.name, "layer definition");
                } else if (!findNamedColour(item.name)) {
                    checkMember(number, "img", item.name, "picture");
                }
            }
            break;
        case ArgumentKind::Music:
            if (!arg.empty() && !sjis::equalsIgnoringCase(arg, "fade"))
                checkMember(number, "bgm", arg, "music");
            break;
        case ArgumentKind::Ambience:
            if (!arg.empty()) checkMember(number, "env", arg, "sound");
            break;
        case ArgumentKind::Effect:
            if (!arg.empty()) checkMember(number, "se", arg, "sound");
            break;
        case ArgumentKind::Voice:
            if (!arg.empty() && arg[0] == '\\') {
                voiceFolder_.assign(arg.substr(1));
            } else if (!arg.empty()) {
                const std::string path = voiceFolder_.empty()
                                             ? std::string(arg)
                                             : voiceFolder_ + "\\" + std::string(arg);
                checkMember(number, "voice", path, "voice");
            }
            break;
        case ArgumentKind::ResultVariable:
            lintChallengeResult(number, arg);
            break;
        case ArgumentKind::EnableVariable:
            lintChallengeEnable(number, arg);
            break;
        // Not looked at yet: numbers and words the handlers read leniently, and the
        // pictures, rules, colours and movies of fadeout, wipe, flash and movie.
        case ArgumentKind::Milliseconds:
        case ArgumentKind::Count:
        case ArgumentKind::Text:
        case ArgumentKind::Word:
        case ArgumentKind::Layer:
        case ArgumentKind::Picture:
        case ArgumentKind::Rule:
        case ArgumentKind::Colour:
        case ArgumentKind::Movie:
        case ArgumentKind::Screen:
            break;
        }
    }

    // custom RESULT ENABLE: the challenge sets RESULT and runs only while ENABLE is not 0.
    void lintChallengeResult(uint32_t number, std::string_view result) {
        if (result.empty() || startsWithDigit(result)) {
            report(number, "custom sets no variable: its result is lost");
        } else if (!flags_.isAssignable(result)) {
            report(number, (flags_.isDefined(result) ? "custom sets record flag '"
                                                     : "custom sets undefined variable '") +
                               utf8(result) + "': its result is lost");
        }
    }
    void lintChallengeEnable(uint32_t number, std::string_view enable) {
        if (enable.empty()) {
            report(number, "custom without an enable variable never runs");
        } else if (!startsWithDigit(enable) && !flags_.isDefined(enable)) {
            report(number, "undefined variable '" + utf8(enable) + "'");
        }
        // Its pictures and sounds are the same for every challenge: checked at the first.
        if (challengeChecked_) return;
        challengeChecked_ = true;
        checkMember(number, "img", ClickChallenge::kClockImage, "picture");
        checkMember(number, "img", ClickChallenge::kFlashImage, "picture");
        checkMember(number, "se", ClickChallenge::kStartSound, "sound");
        checkMember(number, "se", ClickChallenge::kSuccessSound, "sound");
    }

    // A name whose capitals make the archive lookup miss the member it means (stored in
    // lower case): reported, true.
    bool checkCase(uint32_t number, std::string_view folder, std::string_view name) {
        const MemberLocation where = archives_.locate(folder, name);
        if (where.kind != MemberLocation::Kind::HostFile) return false;
        const std::string lower = lowerAscii(where.name);
        if (lower == where.name) return false;
        if (archives_.find(lower)) {
            report(number, "'" + utf8(where.name) + "' misses the archive member '" + utf8(lower) +
                               "': member names are stored in lower case");
            return true;
        }
        std::error_code ec;
        if (std::filesystem::is_regular_file(where.path, ec)) {
            report(number, "'" + utf8(where.name) +
                               "' is found only as a loose file: packed, it is stored as '" +
                               utf8(lower) + "', which this name misses");
            return true;
        }
        return false;
    }

    // Checks a picture or sound only in games that have that folder at all.
    void checkMember(uint32_t number, std::string_view folder, std::string_view name,
                     const char* what) {
        if (archives_.locate(folder, name).kind == MemberLocation::Kind::Refused) {
            report(number, std::string(what) + " '" + utf8(name) +
                               "' leaves the game's data: the engine refuses the name");
            return;
        }
        if (checkCase(number, folder, name)) return;
        if (!hasFolder(folder)) return;
        ArchiveReader reader(archives_);
        if (reader.open(folder, name)) return;
        report(number,
               std::string("missing ") + what + " '" + utf8(folder) + "\\" + utf8(name) + "'");
    }

    bool hasFolder(std::string_view folder) {
        const std::string prefix = std::string(folder) + "\\";
        const auto& entries = archives_.entries();
        const auto it = entries.lower_bound(prefix);
        if (it != entries.end() && it->first.compare(0, prefix.size(), prefix) == 0) return true;
        std::error_code ec;
        return std::filesystem::is_directory(dataFolder_ + std::string(folder), ec);
    }

    void followScript(uint32_t number, const char* statement, std::string_view name) {
        const std::string file(name);
        if (visited_.count(file) != 0) return;
        if (archives_.locate("script", file).kind == MemberLocation::Kind::Refused) {
            report(number, std::string(statement) + " of script '" + utf8(file) +
                               "', which leaves the game's data: the engine refuses the name");
            return;
        }
        checkCase(number, "script", file);
        TextLines probe;
        if (!probe.load(archives_, "script", file)) {
            report(number, std::string(statement) + " of missing script '" + utf8(file) + "'");
            return;
        }
        visited_.insert(file);
        queue_.push_back(file);
    }

    struct OpenSelect {
        uint32_t line;
        int32_t choices;
    };

    Trace silent_;
    std::string dataFolder_;
    Format format_;
    platform::FontEngine& fonts_;
    ArchiveIndex archives_;
    // Lint looks at flag names only: it reads and writes no save folder.
    SaveFolder saveFolder_;
    FlagStore flags_;
    std::deque<std::string> queue_;
    std::set<std::string> visited_;
    const ScriptFile* script_ = nullptr;
    std::string voiceFolder_;
    // The click challenge's pictures and sounds were looked for.
    bool challengeChecked_ = false;
    std::vector<Report> reports_;
    bool reported_ = false;

    // The display as the scripts leave it, in the order they are followed.
    UserPreferences preferences_;
    GlyphRenderer glyphs_;
    std::unique_ptr<MessageWindow> window_;
    ScriptMode mode_ = ScriptMode::Adv;
    std::string pending_;      // the message being joined
    uint32_t pendingLine_ = 0; // its first line
    std::vector<OpenSelect> selects_;
    size_t messages_ = 0;
    size_t choices_ = 0;
};

} // namespace

int runLint(const Args& args) {
    Format format = Format::Text;
    std::string gameDir;
    if (const std::string* value = args.value("format")) {
        if (*value == "json")
            format = Format::Json;
        else if (*value != "text")
            return kExitUsage;
    }
    if (args.operands.size() != 1) return kExitUsage;
    gameDir = args.operands[0];
    if (gameDir.empty()) return kExitUsage;
    Linter linter(gameDir, format, toolFonts());
    return linter.run();
}

} // namespace velmira::tool
