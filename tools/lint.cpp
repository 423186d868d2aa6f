// velmira-tool lint [--format json] GAME_DIR: reads the game the way the engine does, with
// the engine's own readers - the archives and loose files of GAME_DIR/data/ mounted in the
// engine's order, its configuration parser and the readers of its settings, the same line
// splitting, script structure, statement splitting and expression evaluator, its PNG
// decoder, its size limits, its message window - and reports what would fail or show
// otherwise than written at run time, one finding a line:
//
//   data/script/start.txt:12:1: error: GOTO to missing label 'ending' [missing-label]
//
// that is path:line:column: severity: message [code], the form compilers print and editors
// jump by. The path is relative to the game folder: a member's loose file
// (data/script/start.txt), also for a member packed in an archive. Lines and columns count
// from 1, columns in characters of the line as the file has it; a finding about a whole
// file (a picture, a missing configuration, a script nothing reaches) stands at 1:1, as
// editors refuse line 0. An error is what the engine fails at or shows otherwise than
// written; a warning is what may be meant (a speaker without a colour, a script kept
// aside). The code is short and stable, one per kind of finding (the table below).
//
// What is read:
// - every script reachable from "start.txt" (through CALL and LOAD, choice branches
//   included): labels, blocks, IF/ELSE, SELECT and CASE, expressions and assignments,
//   each command's arguments by the kinds of the command table (pictures, layer
//   definitions, sounds, voices, fadeout's picture, wipe's rule, flash's colour, the
//   movie's path, the click challenge's variables); choices against what the menu needs
//   (the button picture; for a map choice its map file, icons, places and pictures) and
//   a text choice whose ASCII blank makes the rest its condition; messages laid out by the
//   engine's message window with the fonts the game's window would use (its own from
//   [Define.Font], else the machine's), in the display mode the script set, and their
//   speakers' names (a narration line joined into the name, markup, a name
//   [Define.Speaker] lacks);
// - the configuration: read from an archive the window's first reading does not mount
//   (or not at all), keys no reader of the engine asks for in the sections it reads,
//   values the parser cuts at a blank, keys defined again (the first wins), speakers'
//   colour groups the speaker table refuses, the splash picture and fonts it names, list
//   lines that name no file;
// - every member of the archives and every loose file below data/, as the engine would
//   read it: sizes above the engine's limit for their kind, texts (scripts, configuration,
//   layer definitions, maps) that are not Shift-JIS (saying when they are UTF-8) or whose
//   lines end in LF alone, pictures the decoder refuses (with its reason), scripts nothing
//   reaches. Loose files are read as velmira-tool pack stores them and velmira --dev
//   reads them (graphics/authored_files.h): UTF-8 and LF line ends are the author's way
//   of writing, and only a character Shift-JIS cannot spell is reported, at its place in
//   the UTF-8 file (the conversion keeps lines, and a character stays one column); a
//   picture libpng converts (16 bits, a palette, interlaced) is no finding, one it cannot
//   convert is;
// - the pictures of the engine's own screens the game lacks, one finding per screen.
//
// A game with nothing to report gets one summary line:
//
//   12 scripts, 340 messages, 5 choices: no problems
//
// With --format json each finding is one JSON object on a line, with the same fields
// ({"file": ..., "line": ..., "column": ..., "severity": ..., "message": ..., "code": ...})
// and nothing else is printed.
//
// File names and messages are UTF-8. Exit status 1 when an error was found, 0 when only
// warnings or nothing were, 2 for a wrong command line. Nothing is written.
#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "audio/ogg_decoder.h"
#include "graphics/authored_files.h"
#include "graphics/layers.h"
#include "graphics/named_colours.h"
#include "graphics/png_decoder.h"
#include "platform/encoding.h"
#include "resource/archive.h"
#include "resource/config.h"
#include "resource/game_folder.h"
#include "resource/member_limits.h"
#include "resource/preferences.h"
#include "resource/save_folder.h"
#include "resource/settings.h"
#include "resource/sjis.h"
#include "resource/source_text.h"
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
#include "text/message_markup.h"
#include "text/message_window.h"
#include "text/speaker_colours.h"
#include "tools/commands.h"
#include "ui/choice_map.h"
#include "ui/choice_menu.h"
#include "ui/click_challenge.h"
#include "ui/interface_pictures.h"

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

// An error is what the engine fails at or shows otherwise than the author wrote; a warning
// what may be meant (a name without a colour, a script kept aside).
enum class Severity : uint8_t { Error, Warning };

struct FindingKind {
    const char* code; // short and stable: editors and scripts may filter by it
    Severity severity;
};

// Every kind of finding, once.
namespace finding {
constexpr FindingKind kMissingStartScript{"missing-start-script", Severity::Error};
constexpr FindingKind kNotShiftJis{"not-shift-jis", Severity::Error};
constexpr FindingKind kLfLineEnds{"lf-line-ends", Severity::Error};
constexpr FindingKind kTooLarge{"member-too-large", Severity::Error};
constexpr FindingKind kPictureRefused{"picture-refused", Severity::Error};
constexpr FindingKind kConfigMountedLate{"config-mounted-late", Severity::Error};
constexpr FindingKind kNoConfig{"no-configuration", Severity::Warning};
constexpr FindingKind kUnknownKey{"unknown-config-key", Severity::Warning};
constexpr FindingKind kValueCut{"value-cut-at-blank", Severity::Error};
constexpr FindingKind kDuplicateKey{"duplicate-config-key", Severity::Warning};
constexpr FindingKind kSpeakerGroup{"speaker-group", Severity::Error};
constexpr FindingKind kMissingInterface{"missing-interface-picture", Severity::Error};
constexpr FindingKind kMissingInterfaceDecoration{"missing-interface-picture", Severity::Warning};
constexpr FindingKind kUnreachedScript{"unreached-script", Severity::Warning};
constexpr FindingKind kSpeakerLineBreak{"speaker-holds-line-break", Severity::Error};
constexpr FindingKind kSpeakerMarkup{"speaker-holds-markup", Severity::Warning};
constexpr FindingKind kUnknownSpeaker{"unknown-speaker", Severity::Warning};
constexpr FindingKind kChoiceBlank{"choice-text-blank", Severity::Error};
constexpr FindingKind kMissingLabel{"missing-label", Severity::Error};
constexpr FindingKind kMissingScript{"missing-script", Severity::Error};
constexpr FindingKind kUnknownCommand{"unknown-command", Severity::Error};
constexpr FindingKind kMissingFile{"missing-file", Severity::Error};
constexpr FindingKind kNameCase{"name-case", Severity::Error};
constexpr FindingKind kNameLeavesData{"name-leaves-data", Severity::Error};
constexpr FindingKind kUndefinedVariable{"undefined-variable", Severity::Error};
constexpr FindingKind kBadExpression{"bad-expression", Severity::Error};
constexpr FindingKind kBadAssignment{"bad-assignment", Severity::Error};
constexpr FindingKind kAssignRecordFlag{"assign-record-flag", Severity::Error};
constexpr FindingKind kKeywordTooLong{"keyword-too-long", Severity::Error};
constexpr FindingKind kUnbalancedBrace{"unbalanced-brace", Severity::Error};
constexpr FindingKind kUnshownText{"unshown-text", Severity::Error};
constexpr FindingKind kMessageOverflow{"message-overflow", Severity::Error};
constexpr FindingKind kNotElse{"not-else", Severity::Error};
constexpr FindingKind kCaseOutsideSelect{"case-outside-select", Severity::Error};
constexpr FindingKind kCaseNeverChosen{"case-never-chosen", Severity::Warning};
constexpr FindingKind kSelectWithoutCase{"select-without-case", Severity::Error};
constexpr FindingKind kSelectWithoutEndSel{"select-without-endsel", Severity::Error};
constexpr FindingKind kChoiceLeftOut{"choice-left-out", Severity::Error};
constexpr FindingKind kResultLost{"result-lost", Severity::Error};
constexpr FindingKind kUnknownColour{"unknown-colour", Severity::Error};
constexpr FindingKind kChallengeNeverRuns{"challenge-never-runs", Severity::Error};
} // namespace finding

// The largest member of a folder the engine reads whole (0: none it reads so).
uint32_t memberLimit(std::string_view folder) {
    if (folder == "script" || folder == "config" || folder == "anime" || folder == "map")
        return kMaxTextMemberBytes;
    if (folder == "img") return kMaxPictureFileBytes;
    if (folder == "font") return kMaxFontMemberBytes;
    if (folder == "bgm" || folder == "env" || folder == "se" || folder == "voice")
        return kMaxOggFileBytes;
    return 0;
}

bool isTextFolder(std::string_view folder) {
    return memberLimit(folder) == kMaxTextMemberBytes;
}

std::string mebibytes(uint64_t bytes) {
    return std::to_string(bytes >> 20) + " MiB";
}

// Characters of a Shift-JIS text (a double-byte character is one).
uint32_t characters(std::string_view sjisText) {
    uint32_t count = 0;
    for (size_t i = 0; i < sjisText.size(); i += sjis::characterLength(sjisText, i))
        ++count;
    return count;
}

// Characters of a UTF-8 text (continuation bytes are no characters of their own).
uint32_t utf8Characters(std::string_view text) {
    return static_cast<uint32_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<uint8_t>(c) & 0xC0u) != 0x80u;
    }));
}

// A text member's lines as they stand in the file, cut where the engine cuts them (at CR,
// a LF right after it skipped) but with their leading blanks, which the engine drops:
// columns count from the file's own first character.
class RawLines {
  public:
    explicit RawLines(std::string_view text) {
        size_t start = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '\r') continue;
            lines_.push_back(text.substr(start, i - start));
            start = i + 1 < text.size() && text[i + 1] == '\n' ? i + 2 : i + 1;
            i = start - 1;
        }
        if (start < text.size()) lines_.push_back(text.substr(start));
    }
    // The 1-based column of byte `offset` of line `index` as the engine has it (leading
    // blanks gone).
    uint32_t column(int index, size_t offset) const {
        const std::string_view line = index >= 0 && static_cast<size_t>(index) < lines_.size()
                                          ? lines_[size_t(index)]
                                          : std::string_view();
        const std::string_view stripped = sjis::skipBlanks(line);
        const size_t leading = line.size() - stripped.size();
        return static_cast<uint32_t>(leading) +
               characters(stripped.substr(0, std::min(offset, stripped.size()))) + 1;
    }

  private:
    std::vector<std::string_view> lines_;
};

// The path an author finds a member under, relative to the game folder: its loose file's
// (data/script/start.txt), also for a member packed in an archive.
std::string gamePath(std::string_view engineName) {
    std::string path = "data/" + platform::sjisToUtf8(engineName);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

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
        : gameFolder_(gameDir + (gameDir.empty() || gameDir.back() == '/' ? "" : "/")),
          dataFolder_(gameFolder_ + "data/"), format_(format), fonts_(fonts),
          archives_(dataFolder_, silent_, &authoredFiles_), saveFolder_(SaveFolder::none()),
          flags_(silent_, saveFolder_) {}

    int run() {
        archives_.mountAll();
        ConfigStore config;
        // The engine's own readers of the configuration run over it, and what they ask
        // for is every key the engine knows.
        ConfigLookups lookups;
        config.recordLookups(&lookups);
        config.load(archives_);
        EngineSettings settings;
        settings.read(config, true);
        flags_.load(config);
        speakers_.load(config);
        // The message window as the engine builds it: the game's fonts first.
        loadGameFonts(config, archives_, fonts_);
        config.recordLookups(nullptr);
        lintConfiguration(lookups);
        if (const auto place = configPlaces_.find("System.Option.SplashImage");
            place != configPlaces_.end() && !settings.splashImage.empty()) {
            scriptName_ = place->second.first;
            checkMember(place->second.second, "img", settings.splashImage, "splash picture");
        }
        // The game's own fonts: a face whose file cannot be read falls back to the machine's.
        SectionView fonts;
        if (config.select(fonts, "Define", "Font")) {
            for (const char* face :
                 {platform::kFaceGothic, platform::kFacePGothic, platform::kFacePMincho}) {
                const std::string file = fonts.getString(face, "");
                const auto place = configPlaces_.find("Define.Font." + std::string(face));
                ArchiveReader reader(archives_);
                if (file.empty() || place == configPlaces_.end() || reader.open("font", file))
                    continue;
                reportIn(place->second.first, place->second.second, 1, finding::kMissingFile,
                         "missing font 'font\\" + utf8(file) + "' for the face '" + utf8(face) +
                             "': the machine's font is used instead");
            }
        }

        window_ = std::make_unique<MessageWindow>(fonts_, glyphs_, archives_, preferences_);
        setMode(ScriptMode::Adv);
        queue_.push_back("start.txt");
        visited_.insert("start.txt");
        while (!queue_.empty()) {
            const std::string name = queue_.front();
            queue_.pop_front();
            lintScript(name);
        }

        lintMembers();
        lintInterfacePictures();

        bool failed = false;
        for (const std::string& file : fileOrder_) {
            std::vector<Finding>& list = findings_[file];
            std::stable_sort(list.begin(), list.end(), [](const Finding& a, const Finding& b) {
                return a.line != b.line ? a.line < b.line : a.column < b.column;
            });
            for (const Finding& f : list) {
                print(file, f);
                failed = failed || f.kind->severity == Severity::Error;
            }
        }
        if (fileOrder_.empty() && format_ == Format::Text) {
            std::printf("%s, %s, %s: no problems\n", counted(visited_.size(), "script").c_str(),
                        counted(messages_, "message").c_str(), counted(choices_, "choice").c_str());
        }
        return failed ? kExitFailure : kExitOk;
    }

  private:
    struct Finding {
        uint32_t line;   // 1-based; 1 for what concerns a file as a whole
        uint32_t column; // 1-based, in characters of the line
        const FindingKind* kind;
        std::string message; // UTF-8
    };

    // A finding in the file known to the engine as `engineName` ("script\start.txt").
    void reportIn(std::string_view engineName, uint32_t line, uint32_t column,
                  const FindingKind& kind, std::string message) {
        const std::string file = gamePath(engineName);
        auto [it, added] = findings_.try_emplace(file);
        if (added) fileOrder_.push_back(file);
        it->second.push_back({std::max(line, 1u), std::max(column, 1u), &kind, std::move(message)});
    }

    // A finding on a line of the script being walked; column 1 unless given.
    void report(uint32_t line, const FindingKind& kind, std::string message) {
        reportIn(scriptName_, line, 1, kind, std::move(message));
    }
    void reportAt(uint32_t line, uint32_t column, const FindingKind& kind, std::string message) {
        reportIn(scriptName_, line, column, kind, std::move(message));
    }

    void lintScript(const std::string& name) {
        scriptName_ = "script\\" + name;
        ScriptFile script;
        if (!script.load(archives_, name)) {
            // Only the start script gets here unread; the others were checked when named.
            // One that is there but cannot be read is reported as a file (lintText).
            if (MemberStamp stamp; archives_.stamp("script", name, stamp)) return;
            report(1, finding::kMissingStartScript, "the start script is missing");
            return;
        }
        script_ = &script;
        startScriptRead_ = true;
        const TextLines& lines = script.lines;
        std::string raw;
        {
            ArchiveReader reader(archives_);
            if (reader.open("script", name)) reader.readAll(raw, kMaxTextMemberBytes);
        }
        const RawLines rawLines(raw);
        rawLines_ = &rawLines;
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
                pendingParts_.push_back(pending_.size());
                pending_.append(text);
                continue;
            }
            if (!pending_.empty()) showMessage();
            pending_.clear();
            pendingParts_.clear();
            switch (kind) {
            case LineKind::BlockOpen:
                openBlocks.push_back(number);
                break;
            case LineKind::BlockClose:
                if (openBlocks.empty())
                    report(number, finding::kUnbalancedBrace, "unbalanced '}'");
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
            report(line, finding::kUnbalancedBrace, "unbalanced '{'");
        for (const OpenSelect& select : selects_) {
            report(select.line, finding::kSelectWithoutEndSel,
                   "SELECT without its .ENDSEL: after the chosen branch the script runs on to "
                   "the end of the file");
        }

        // A run of text lines at the very end is never shown: nothing ends the message.
        pending_.clear();
        pendingParts_.clear();
        int last = lines.count() - 1;
        if (last >= 0 && isTextLine(lines.view(last))) {
            while (last > 0 && isTextLine(lines.view(last - 1)))
                --last;
            report(static_cast<uint32_t>(last) + 1, finding::kUnshownText,
                   "message text at the end of the file is never shown");
        }
        script_ = nullptr;
        rawLines_ = nullptr;
    }

    // path:line:column: severity: message [code], the form compilers use and editors jump
    // by; a finding about a whole file stands at its line 1, column 1, where editors that
    // refuse line 0 still open it.
    void print(const std::string& file, const Finding& f) const {
        const char* severity = f.kind->severity == Severity::Error ? "error" : "warning";
        if (format_ == Format::Json) {
            std::printf("{\"file\": %s, \"line\": %u, \"column\": %u, \"severity\": \"%s\", "
                        "\"message\": %s, \"code\": \"%s\"}\n",
                        jsonString(file).c_str(), f.line, f.column, severity,
                        jsonString(f.message).c_str(), f.kind->code);
        } else {
            std::printf("%s:%u:%u: %s: %s [%s]\n", file.c_str(), f.line, f.column, severity,
                        f.message.c_str(), f.kind->code);
        }
    }

    // ---- the configuration ----

    // Where the configuration is read from (the window is made from system.dat alone),
    // then each file of the list as the store reads it: keys no reader of the engine asks
    // for, in the sections it reads, and values cut at a blank.
    void lintConfiguration(const ConfigLookups& lookups) {
        const std::string problem = checkGameFolder(gameFolder_).configurationProblem;
        if (!problem.empty()) {
            MemberStamp stamp;
            const bool none = !archives_.stamp("config", "config.txt", stamp);
            reportIn("config\\config.txt", 1, 1,
                     none ? finding::kNoConfig : finding::kConfigMountedLate,
                     "the game " + problem);
        }
        TextLines list;
        if (!list.load(archives_, "config", "config.txt")) return;
        for (int i = 0; i < list.count(); ++i) {
            const std::string name(list.view(i));
            ArchiveReader reader(archives_);
            std::string raw;
            TextLines lines;
            if (!reader.open("config", name)) {
                // The store skips a line that names nothing readable.
                if (!name.empty() && name.front() != ';')
                    reportIn("config\\config.txt", static_cast<uint32_t>(i) + 1, 1,
                             finding::kMissingFile,
                             "missing configuration file 'config\\" + utf8(name) +
                                 "': the list line adds nothing");
                continue;
            }
            if (!reader.readAll(raw, kMaxTextMemberBytes) || !lines.assign(raw)) continue;
            const RawLines rawLines(raw);
            const std::string file = "config\\" + name;
            forEachConfigKey(lines, [&](int index, const ConfigKeyLine& line) {
                const uint32_t number = static_cast<uint32_t>(index) + 1;
                const std::string section =
                    std::string(line.group) + "." + std::string(line.section);
                const auto [first, isFirst] =
                    configPlaces_.try_emplace(section + "." + std::string(line.key), file, number);
                if (!isFirst) {
                    reportIn(file, number, rawLines.column(index, 0), finding::kDuplicateKey,
                             "key '" + utf8(line.key) + "' of [" + utf8(section) +
                                 "] was defined before, at " + gamePath(first->second.first) + ":" +
                                 std::to_string(first->second.second) +
                                 ", and the first definition wins: this line changes nothing");
                }
                const auto asked = lookups.keys.find(section);
                if (asked == lookups.keys.end()) return; // a section the engine never reads
                if (lookups.wholeSections.count(section) == 0 &&
                    asked->second.count(line.key) == 0) {
                    reportIn(file, number, rawLines.column(index, 0), finding::kUnknownKey,
                             "key '" + utf8(line.key) + "' of [" + utf8(section) +
                                 "] is read by nothing");
                }
                // The speaker table refuses a line whose group is not 1-9.
                if (section == "Define.Speaker" && isFirst && !line.key.empty() &&
                    !speakers_.knows(line.key)) {
                    reportIn(file, number, rawLines.column(index, 0), finding::kSpeakerGroup,
                             "speaker '" + utf8(line.key) + "' has the colour group '" +
                                 utf8(line.value) +
                                 "': the groups are 1 to 9, so the name gets no colour");
                }
                if (!line.cut.empty() && line.cut.front() != ';') {
                    const size_t at =
                        static_cast<size_t>(line.value.data() - lines.view(index).data()) +
                        line.value.size();
                    reportIn(file, number, rawLines.column(index, at), finding::kValueCut,
                             "value of '" + utf8(line.key) + "' ends at the blank: '" +
                                 utf8(line.value) + "' is read and '" + utf8(line.cut) +
                                 "' dropped (write the value without a blank, or with a "
                                 "full-width space)");
                }
            });
        }
    }

    // ---- every member the engine may read ----

    // Each member of the archives and each loose file below data/ once, as the engine
    // would read it (an archive's member before a loose file of the same name): its size
    // against the engine's limit for its kind, a text's encoding and line ends, a
    // picture through the engine's decoder. Scripts nothing reaches are named last.
    void lintMembers() {
        std::set<std::string> names; // engine names, "folder\name"
        for (const auto& [name, entry] : archives_.entries())
            names.insert(name);
        std::error_code ec;
        namespace fs = std::filesystem;
        for (fs::recursive_directory_iterator it(dataFolder_, ec), end; !ec && it != end;
             it.increment(ec)) {
            if (!it->is_regular_file(ec) || it.depth() == 0) continue;
            std::string relative = fs::relative(it->path(), dataFolder_, ec).generic_string();
            std::replace(relative.begin(), relative.end(), '/', '\\');
            names.insert(platform::utf8ToSjis(relative));
        }
        std::vector<std::string> unreached;
        for (const std::string& name : names) {
            const size_t slash = name.find('\\');
            if (slash == std::string::npos) continue;
            const std::string_view folder = std::string_view(name).substr(0, slash);
            const std::string_view member = std::string_view(name).substr(slash + 1);
            const uint32_t limit = memberLimit(folder);
            if (limit == 0) continue;
            MemberStamp stamp;
            if (!archives_.stamp(folder, member, stamp)) continue;
            if (stamp.size > limit) {
                reportIn(name, 1, 1, finding::kTooLarge,
                         "member of " + mebibytes(stamp.size) + " is above the engine's limit of " +
                             mebibytes(limit) + " for its kind: the engine refuses it");
                continue;
            }
            if (isTextFolder(folder)) lintText(name, folder, member);
            if (folder == "img" && sjis::endsWithIgnoringCase(member, ".png"))
                lintPicture(name, member);
            if (folder == "script" && visited_.count(std::string(member)) == 0)
                unreached.push_back(name);
        }
        for (const std::string& name : unreached)
            reportIn(name, 1, 1, finding::kUnreachedScript,
                     "no CALL, LOAD or choice of the scripts from start.txt reaches this script");
    }

    // A loose file whole, when it is no larger than limit (a larger one is reported by its
    // size, and is not read into memory here); false when it is larger or cannot be read.
    template <typename Bytes>
    static bool readLooseFile(const std::string& path, uint32_t limit, Bytes& out) {
        std::error_code ec;
        const uintmax_t size = std::filesystem::file_size(path, ec);
        if (ec || size > limit) return false;
        std::ifstream file(path, std::ios::binary);
        if (!file) return false;
        out.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        return !file.bad();
    }

    // A member must be Shift-JIS with CR LF line ends, as the engine reads it; a loose
    // text must convert to it (UTF-8 and LF line ends are converted).
    void lintText(const std::string& name, std::string_view folder, std::string_view member) {
        std::string raw;
        if (const MemberLocation where = archives_.locate(folder, member);
            where.kind == MemberLocation::Kind::HostFile) {
            std::string bytes;
            if (!readLooseFile(where.path, kMaxTextMemberBytes, bytes)) return;
            SourceText text;
            if (!convertSourceText(bytes, text)) {
                reportIn(name, text.line, text.column, finding::kNotShiftJis,
                         text.problem() +
                             ": the engine reads Shift-JIS, so neither velmira-tool pack nor "
                             "velmira --dev can read this text; write the character otherwise");
                return;
            }
            if (text.fromUtf8) return;
            // Taken for Shift-JIS: its bytes as the engine gets them, line ends mended.
            raw = std::move(text.bytes);
        } else {
            ArchiveReader reader(archives_);
            if (!reader.open(folder, member) || !reader.readAll(raw, kMaxTextMemberBytes)) return;
        }
        const RawLines lines(raw);
        // The line (as the engine counts them, at CR) and column of a byte.
        const auto placeOf = [&](size_t offset, bool utf8Columns) {
            const size_t lineStart = raw.rfind('\r', offset == 0 ? 0 : offset - 1);
            size_t start = lineStart == std::string::npos ? 0 : lineStart + 1;
            if (start < raw.size() && start > 0 && raw[start] == '\n') ++start;
            const auto line = static_cast<uint32_t>(
                std::count(raw.begin(), raw.begin() + static_cast<ptrdiff_t>(offset), '\r') + 1);
            const std::string_view before = std::string_view(raw).substr(start, offset - start);
            return std::pair<uint32_t, uint32_t>(
                line, (utf8Columns ? utf8Characters(before) : characters(before)) + 1);
        };
        if (sjis::looksLikeUtf8(raw)) {
            const auto first = std::find_if(raw.begin(), raw.end(),
                                            [](char c) { return static_cast<uint8_t>(c) >= 0x80; });
            const auto [line, column] = placeOf(static_cast<size_t>(first - raw.begin()), true);
            reportIn(name, line, column, finding::kNotShiftJis,
                     "the text is UTF-8, but the engine reads Shift-JIS: its Japanese shows "
                     "garbled and the names in it match nothing; save it as Shift-JIS (CP932), "
                     "or pack it with velmira-tool pack, which converts it");
        } else if (const size_t bad = sjis::firstInvalidByte(raw); bad != std::string::npos) {
            const auto [line, column] = placeOf(bad, false);
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X",
                          static_cast<unsigned>(static_cast<uint8_t>(raw[bad])));
            reportIn(name, line, column, finding::kNotShiftJis,
                     std::string("byte ") + hex +
                         " is no Shift-JIS character here; save the "
                         "text as Shift-JIS (CP932)");
        }
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '\n' || (i > 0 && raw[i - 1] == '\r')) continue;
            const auto [line, column] = placeOf(i, false);
            reportIn(name, line, column, finding::kLfLineEnds,
                     "a line ends in LF alone: the engine cuts lines at CR LF only, so this "
                     "line and the next are read as one; save the text with CR LF line ends, "
                     "or pack it with velmira-tool pack, which converts them");
            break;
        }
    }

    // A picture the engine's decoder refuses, with its reason. A loose picture is judged
    // as velmira-tool pack stores it and velmira --dev reads it, through the same routine:
    // one that libpng writes again with 8 bits per sample is the author's way of saving
    // pictures and no finding; one it cannot convert (unreadable, or beyond the decoder's
    // limits) is, with libpng's reason too. A member of an archive is a player's game,
    // read as it is.
    void lintPicture(const std::string& name, std::string_view member) {
        std::vector<uint8_t> data;
        std::string unconverted; // why libpng could not convert a refused loose picture
        if (const MemberLocation where = archives_.locate("img", member);
            where.kind == MemberLocation::Kind::HostFile) {
            if (!readLooseFile(where.path, kMaxPictureFileBytes, data)) return;
            const AuthoredPicture stored = storeAuthoredPicture(data);
            if (stored.refusal && !stored.converted) unconverted = stored.error;
        } else {
            ArchiveReader reader(archives_);
            if (!reader.open("img", member) || !reader.readAll(data, kMaxPictureFileBytes)) return;
        }
        OwnedSurface surface;
        const char* why = nullptr;
        if (decodePng(data.data(), data.size(), surface, &why)) return;
        std::string message = std::string("the engine cannot show this picture: ") +
                              (why ? why : "it cannot be decoded");
        if (!unconverted.empty())
            message += "; libpng cannot convert it either (" + unconverted +
                       "), so velmira-tool pack stores it as it is";
        reportIn(name, 1, 1, finding::kPictureRefused, message);
    }

    // Why the engine's decoder refuses the picture "img\<member>" as it is read (a name
    // that is not *.png is never converted); null when it shows it (or cannot read it:
    // that is reported where it is named).
    const char* whyPictureIsRefused(std::string_view member) {
        ArchiveReader reader(archives_);
        std::vector<uint8_t> data;
        if (!reader.open("img", member) || !reader.readAll(data, kMaxPictureFileBytes))
            return nullptr;
        OwnedSurface surface;
        const char* why = nullptr;
        if (decodePng(data.data(), data.size(), surface, &why)) return nullptr;
        return why ? why : "it cannot be decoded";
    }

    // The pictures of the engine's own screens, in a game that can start at all (a
    // folder without a start script has more pressing news): one finding per screen,
    // naming what it lacks.
    void lintInterfacePictures() {
        if (!startScriptRead_) return;
        const InterfacePicture* first = nullptr; // of the screen's missing pictures
        std::string lacks;
        bool needed = false;
        const auto flush = [&] {
            if (!first) return;
            reportIn(std::string("img\\") + first->name, 1, 1,
                     needed ? finding::kMissingInterface : finding::kMissingInterfaceDecoration,
                     std::string("the ") + first->screen + " lacks " + lacks);
            first = nullptr;
            lacks.clear();
            needed = false;
        };
        for (const InterfacePicture& picture : kInterfacePictures) {
            if (first && std::string_view(first->screen) != picture.screen) flush();
            ArchiveReader reader(archives_);
            if (reader.open("img", picture.name)) continue;
            if (!first) first = &picture;
            lacks += std::string(lacks.empty() ? "" : "; ") + picture.name + " (" +
                     picture.purpose + ")";
            needed = needed || picture.needed;
        }
        flush();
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
        if (colon != std::string::npos) lintSpeaker(name, colon);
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
            report(pendingLine_, finding::kMessageOverflow,
                   "message runs below the novel page, which holds " + std::to_string(holds) +
                       " lines: end the page before it ('.' alone)");
            window_->clearPage(static_cast<int32_t>(mode_)); // one report per page
        } else {
            const int32_t lines = (window_->penY() - top) / MessageWindow::kLineHeight + 1;
            report(pendingLine_, finding::kMessageOverflow,
                   "message of " + std::to_string(lines) +
                       " lines does not fit the box, which holds " + std::to_string(holds));
        }
    }

    // The speaker's name is what stands before the first ":" of the joined message: a text
    // line right before a "name:" line joins the name, with the "/" that joined them.
    void lintSpeaker(std::string_view name, size_t colon) {
        size_t part = 0;
        while (part + 1 < pendingParts_.size() && pendingParts_[part + 1] <= colon)
            ++part;
        const uint32_t line = pendingLine_ + static_cast<uint32_t>(part);
        if (part > 0) { // the "/" that joined the lines stands in the name
            report(line, finding::kSpeakerLineBreak,
                   "the text line before this one joins its message, so the speaker's name "
                   "reads '" +
                       utf8(name) + "': put an empty line before the speaker's line");
            return;
        }
        std::vector<uint32_t> tokens;
        tokenizeMessage(name, tokens);
        if (std::any_of(tokens.begin(), tokens.end(), isMarkupToken) ||
            name.find('\\') != std::string_view::npos) {
            report(line, finding::kSpeakerMarkup,
                   "the speaker's name '" + utf8(name) +
                       "' holds message markup, which the name shows as it is written");
            return;
        }
        if (name.empty() || speakers_.knows(name) ||
            !reportedSpeakers_.insert(std::string(name)).second)
            return;
        report(line, finding::kUnknownSpeaker,
               "speaker '" + utf8(name) +
                   "' is not in [Define.Speaker]: the message gets no speaker's colour");
    }

    // A text choice is "text [condition]": an ASCII blank inside the text makes what
    // follows it the condition (which hides the choice when it cannot be evaluated) or
    // drops it. A second word that evaluates over defined variables is taken as meant.
    bool lintChoiceBlank(int index, const TokenList& tokens) {
        int words = tokens.count();
        while (words > 0 && tokens.token(words - 1).empty())
            --words;
        if (words < 2) return false;
        if (words == 2) {
            LintVariables variables(flags_);
            if (evaluateExpression(tokens.token(1), variables).ok && variables.undefined.empty())
                return false;
        }
        std::string text(tokens.token(0));
        for (int w = 1; w < words; ++w) {
            text += ' ';
            text += tokens.token(w);
        }
        reportAt(static_cast<uint32_t>(index) + 1, rawLines_->column(index, tokens.token(0).size()),
                 finding::kChoiceBlank,
                 "choice text '" + utf8(text) + "' holds an ASCII blank: the menu shows '" +
                     utf8(tokens.token(0)) + "' and reads '" + utf8(tokens.token(1)) +
                     "' as the condition that hides it" + (words > 2 ? ", dropping the rest" : "") +
                     "; write the blank as a full-width space");
        return true;
    }

    void lintStatement(int& index, std::string_view text) {
        const uint32_t number = static_cast<uint32_t>(index) + 1;
        const Statement statement = splitStatement(text);
        switch (statement.kind) {
        case StatementKind::Invalid:
            report(number, finding::kKeywordTooLong, "statement keyword longer than 999 bytes");
            break;
        case StatementKind::If:
            lintExpression(number, statement.arguments);
            lintElseAfterIf(index);
            break;
        case StatementKind::Goto: {
            std::string_view label = statement.arguments;
            if (!label.empty() && label[0] == '#') label.remove_prefix(1);
            if (script_->labels.count(label) == 0) {
                report(number, finding::kMissingLabel,
                       "GOTO to missing label '" + utf8(label) + "'");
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
                report(number, finding::kCaseOutsideSelect, "CASE outside a SELECT");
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
        report(next + 1, finding::kNotElse,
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
                report(number, finding::kCaseNeverChosen,
                       ".CASE " + std::to_string(chosen) + " is never chosen: the SELECT on line " +
                           std::to_string(select.line) + " has " + std::to_string(select.choices) +
                           " choices");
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
        if (layout.empty())
            checkMember(number, "img", ChoiceMenu::kItemImage, "picture",
                        finding::kMissingInterface,
                        "the choice buttons (without it no choice can be clicked)");
        TokenList tokens;
        uint32_t next = static_cast<uint32_t>(index) + 1;
        const bool listed = scanChoices(
            script_->lines, next, [&](int, uint32_t choiceIndex, std::string_view choice) {
                // text: "text [visible]"; map: "icon place [visible [enabled]]"
                tokens.split(choice);
                if (layout.empty() && lintChoiceBlank(static_cast<int>(choiceIndex), tokens))
                    return;
                const int first = layout.empty() ? 1 : 2;
                const int lastCondition = layout.empty() ? 1 : 3;
                for (int t = first; t <= lastCondition; ++t) {
                    if (!tokens.token(t).empty()) lintExpression(choiceIndex + 1, tokens.token(t));
                }
                if (haveMap) lintMapChoice(choiceIndex + 1, map, layout, tokens);
            });
        if (!listed) {
            report(number, finding::kSelectWithoutCase, "SELECT without a .CASE line");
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
            report(number, finding::kChoiceLeftOut,
                   "icon '" + utf8(tokens.token(0)) + "' is not in " + mapName +
                       ": the choice is left out");
        }
        if (const MapPlace* place = map.place(tokens.token(1))) {
            if (!place->hoverImage.empty())
                checkMember(number, "img", place->hoverImage, "picture");
        } else {
            report(number, finding::kChoiceLeftOut,
                   "place '" + utf8(tokens.token(1)) + "' is not in " + mapName +
                       ": the choice is left out");
        }
    }

    void lintAssignment(uint32_t number, std::string_view text) {
        Assignment assignment;
        if (!parseAssignment(text, assignment)) {
            if (text.find('=') == std::string_view::npos)
                report(number, finding::kBadAssignment, "assignment without '='");
            else
                report(number, finding::kBadAssignment,
                       "assigned variable name of 251 bytes or more");
            return;
        }
        if (!flags_.isAssignable(assignment.name)) {
            if (flags_.isDefined(assignment.name)) {
                report(number, finding::kAssignRecordFlag,
                       "assignment to record flag '" + utf8(assignment.name) + "' changes nothing");
            } else {
                report(number, finding::kUndefinedVariable,
                       "assignment to undefined variable '" + utf8(assignment.name) + "'");
            }
        }
        lintExpression(number, assignment.expression);
    }

    void lintExpression(uint32_t number, std::string_view text) {
        LintVariables variables(flags_);
        const Evaluation result = evaluateExpression(text, variables);
        for (const std::string& name : variables.undefined) {
            report(number, finding::kUndefinedVariable, "undefined variable '" + utf8(name) + "'");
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
        report(number, finding::kBadExpression,
               "expression '" + utf8(text) + "' fails to evaluate (" + reason + ")");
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
            report(number, finding::kUnknownCommand, message);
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
            for (int i = at; !args.token(i).empty(); ++i)
                lintLayerItem(number, args.token(i));
            break;
        // fadeout's picture and flash's colour are optional: a first argument that starts
        // with a digit is the number after them.
        case ArgumentKind::Picture:
            if (!arg.empty() && !startsWithDigit(arg)) lintLayerItem(number, arg);
            break;
        case ArgumentKind::Colour:
            if (!arg.empty() && !startsWithDigit(arg) && !findNamedColour(arg))
                report(number, finding::kUnknownColour,
                       "'" + utf8(arg) + "' is no colour the engine knows: the flash is white");
            break;
        case ArgumentKind::Rule:
            if (!arg.empty()) checkMember(number, "img", arg, "rule picture");
            break;
        case ArgumentKind::Movie:
            lintMovie(number, arg);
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
        // Numbers and words the handlers read leniently.
        case ArgumentKind::Milliseconds:
        case ArgumentKind::Count:
        case ArgumentKind::Text:
        case ArgumentKind::Word:
        case ArgumentKind::Layer:
        case ArgumentKind::Screen:
            break;
        }
    }

    // One picture, layer definition or colour of a layer.
    void lintLayerItem(uint32_t number, std::string_view text) {
        const ImgItem item = classifyImgItem(text, 640, 480);
        if (item.kind != ImgItem::Kind::Picture || item.name.empty()) return;
        if (sjis::endsWithIgnoringCase(item.name, ".img")) {
            checkMember(number, "anime", item.name, "layer definition");
            // The pictures its frame names, as the engine's parser reads them for it.
            Layer layer;
            if (!layer.definition.load(archives_, "anime", item.name)) return;
            parseLayerDefinition(layer, item.frame, 0, {640, 480});
            const std::string namedBy = "named by anime\\" + utf8(item.name);
            for (const std::string* name : {&layer.baseName, &layer.faceName}) {
                if (!name->empty())
                    checkMember(number, "img", *name, "picture", finding::kMissingFile, namedBy);
            }
            for (const LayerSlot& slot : layer.slots) {
                if (!slot.name.empty())
                    checkMember(number, "img", slot.name, "picture", finding::kMissingFile,
                                namedBy);
            }
        } else if (!findNamedColour(item.name)) {
            checkMember(number, "img", item.name, "picture");
        }
    }

    // A movie is a file of the working directory or the game's folder, not of its data.
    void lintMovie(uint32_t number, std::string_view name) {
        if (name.empty()) return;
        const std::string path = moviePath(name, gameFolder_);
        if (path.empty()) {
            report(number, finding::kNameLeavesData,
                   "movie '" + utf8(name) +
                       "' leaves the game's folder: the engine refuses the name");
            return;
        }
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec))
            report(number, finding::kMissingFile, "missing movie '" + utf8(name) + "'");
    }

    // custom RESULT ENABLE: the challenge sets RESULT and runs only while ENABLE is not 0.
    void lintChallengeResult(uint32_t number, std::string_view result) {
        if (result.empty() || startsWithDigit(result)) {
            report(number, finding::kResultLost, "custom sets no variable: its result is lost");
        } else if (!flags_.isAssignable(result)) {
            report(number, finding::kResultLost,
                   (flags_.isDefined(result) ? "custom sets record flag '"
                                             : "custom sets undefined variable '") +
                       utf8(result) + "': its result is lost");
        }
    }
    void lintChallengeEnable(uint32_t number, std::string_view enable) {
        if (enable.empty()) {
            report(number, finding::kChallengeNeverRuns,
                   "custom without an enable variable never runs");
        } else if (!startsWithDigit(enable) && !flags_.isDefined(enable)) {
            report(number, finding::kUndefinedVariable,
                   "undefined variable '" + utf8(enable) + "'");
        }
        // Its pictures and sounds are the same for every challenge: checked at the first.
        if (challengeChecked_) return;
        challengeChecked_ = true;
        checkMember(number, "img", ClickChallenge::kClockImage, "picture",
                    finding::kMissingInterface, "the challenge's clock");
        checkMember(number, "img", ClickChallenge::kFlashImage, "picture",
                    finding::kMissingInterface, "the challenge's flash");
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
            report(number, finding::kNameCase,
                   "'" + utf8(where.name) + "' misses the archive member '" + utf8(lower) +
                       "': member names are stored in lower case");
            return true;
        }
        std::error_code ec;
        if (std::filesystem::is_regular_file(where.path, ec)) {
            report(number, finding::kNameCase,
                   "'" + utf8(where.name) +
                       "' is found only as a loose file: packed, it is stored as '" + utf8(lower) +
                       "', which this name misses");
            return true;
        }
        return false;
    }

    // Checks a picture or sound the scripts name only in games that have that folder at
    // all; the engine's own pictures (kind kMissingInterface) in every game.
    void checkMember(uint32_t number, std::string_view folder, std::string_view name,
                     const char* what, const FindingKind& kind = finding::kMissingFile,
                     std::string_view purpose = {}) {
        if (archives_.locate(folder, name).kind == MemberLocation::Kind::Refused) {
            report(number, finding::kNameLeavesData,
                   std::string(what) + " '" + utf8(name) +
                       "' leaves the game's data: the engine refuses the name");
            return;
        }
        if (checkCase(number, folder, name)) return;
        // The pictures of the engine's own screens are needed in every game.
        if (&kind != &finding::kMissingInterface && !hasFolder(folder)) return;
        ArchiveReader reader(archives_);
        if (reader.open(folder, name)) {
            // Every member named *.png is decoded with the others; one named otherwise is
            // still read as a PNG.
            if (folder == "img" && !sjis::endsWithIgnoringCase(name, ".png")) {
                if (const char* why = whyPictureIsRefused(name))
                    report(number, finding::kPictureRefused,
                           std::string(what) + " '" + utf8(name) +
                               "' cannot be shown by the engine: " + why);
            }
            return;
        }
        report(number, kind,
               std::string("missing ") + what + " '" + utf8(folder) + "\\" + utf8(name) + "'" +
                   (purpose.empty() ? "" : ": " + std::string(purpose)));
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
            report(number, finding::kNameLeavesData,
                   std::string(statement) + " of script '" + utf8(file) +
                       "', which leaves the game's data: the engine refuses the name");
            return;
        }
        checkCase(number, "script", file);
        TextLines probe;
        if (!probe.load(archives_, "script", file)) {
            // A script that is there but cannot be read (a character Shift-JIS cannot
            // spell, a size above the limit) is reported as a file, not as missing.
            if (MemberStamp stamp; archives_.stamp("script", file, stamp)) {
                visited_.insert(file);
                return;
            }
            report(number, finding::kMissingScript,
                   std::string(statement) + " of missing script '" + utf8(file) + "'");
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
    std::string gameFolder_;
    std::string dataFolder_;
    Format format_;
    platform::FontEngine& fonts_;
    AuthoredFiles authoredFiles_;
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
    // The file findings go to, as the engine names it ("script\\start.txt"), and the raw
    // lines of the script being walked (for columns).
    std::string scriptName_;
    const RawLines* rawLines_ = nullptr;
    bool startScriptRead_ = false;
    SpeakerColours speakers_;
    std::set<std::string> reportedSpeakers_; // each unknown name once
    // Where the winning definition of "Group.Section.Key" stands: file and line.
    std::map<std::string, std::pair<std::string, uint32_t>, std::less<>> configPlaces_;
    std::map<std::string, std::vector<Finding>> findings_; // by path
    std::vector<std::string> fileOrder_;                   // paths in the order first found

    // The display as the scripts leave it, in the order they are followed.
    UserPreferences preferences_;
    GlyphRenderer glyphs_;
    std::unique_ptr<MessageWindow> window_;
    ScriptMode mode_ = ScriptMode::Adv;
    std::string pending_;              // the message being joined
    std::vector<size_t> pendingParts_; // where each of its lines starts in it
    uint32_t pendingLine_ = 0;         // its first line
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
            return badValue("lint", "format", *value, "text or json");
    }
    if (args.operands.size() != 1) return kExitUsage;
    gameDir = args.operands[0];
    if (gameDir.empty()) return kExitUsage;
    Linter linter(gameDir, format, toolFonts());
    return linter.run();
}

} // namespace velmira::tool
