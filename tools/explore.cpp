// velmira-tool explore [--max-choices N] [--max-minutes M] [--jobs N] [--save-dir DIR]
//                      [--graph OUT.dot] [--second-visit] [--format text|json]
//                      [--shard K/N] GAME_DIR
// velmira-tool explore [--format text|json] --merge REPORT.json...
//
// Plays the game headless through every combination of choices (a click challenge is one:
// won or left to run out) and reports each route as its choice sequence and how it ended,
// then every failing line with the number of routes that met it, and the lines no route
// ran:
//
//   route 1,1,1: the root script ended at 3116 ms
//   route 1,1,2: quit at 1816 ms
//   route 1,2: joins route 1,1 at start.txt:30
//   route 2: the root script ended at 2100 ms
//   failing line on 1 route, first route 1,1,1: エラー（start.txt:41）: unknown command "bgmm"
//   unreached tower.txt: 40-42,97
//   4 routes (1 joining), 3 states, 7 runs in 0.2 virtual minutes: 1 failing line
//
// A failing line is any trace line that names a script line where something failed (see
// report::isErrorLine): a line that failed, and what failed beneath a line that went on
// (an undefined variable, a menu that cannot be clicked, a picture the decoder refuses).
// Each is counted once, however many routes met it. The unreached lines are those of the
// scripts the routes ran that no route ran: not counting empty lines, comments, labels,
// and the choice lines of a SELECT that ran (the menu reads them; they are never run one
// by one).
//
// It drives the real engine, the velmira program beside this tool, one run per choice
// point: a run stops where its choices are used up at a menu and writes the game's state
// there (velmira --route-state-out, the records a save writes); every choice of that menu
// is then a run of its own that starts from the state (--route-state) and takes it. A
// state whose key another route reached first (the same call chain and script positions,
// flags, layers and sounds: see app/route_state.h for what the key leaves out) is not
// explored again: the route is reported as joining the route that owns it, and the
// failing lines after the join are counted on the owner's routes. So a game of N menus
// whose branches rejoin costs about 2N runs, not 2^N. The routes are explored level by
// level (a level: the routes of as many runs), a level's runs --jobs at a time; of the
// routes that reach one state in one level, the first in depth-first order (choice 1
// before choice 2) owns it, so the report does not depend on the order runs finish in.
// Every run has a scratch save folder of its own, which starts as the save folder of the
// state it resumes (the global flags), or as a fresh player's or a copy of --save-dir.
//
// With --second-visit each route that ended is played again from the start over the save
// folder it left behind (the global flags: a story may change on a second visit), every
// choice of the second visit explored as above; those routes are reported as second
// visits, and their lines count for the unreached ones:
//
//   route 1,2, second visit 3: the root script ended at 2900 ms
//
// --format json writes one JSON object per line: a "run" object for every run (and its
// "failed" and "ran" lines), a "script" object for every script run (which lines count
// and which are a SELECT's choices), then the report as "route", "failing", "unreached"
// and "summary" objects. --shard K/N explores the K-th of N parts of the route tree: the
// shards explore alike until a level holds at least N routes, whose routes are then dealt
// to the shards in turn, each shard going on below its own. --merge reads the JSON
// reports of shards and reports their union as one exploration would: the ownership of
// states is decided again over all their runs, so the merged report equals the unsharded
// one (runs a shard made below a state another shard reached first are left out).
//
// A route ends when the root script runs to its end, when the script quits, at
// --max-minutes of virtual time (default 10) or at --max-choices choices (default 64).
// Exit status 1 when a failing line was met or a run could not be made, 0 otherwise,
// 2 for a wrong command line.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "graphics/authored_files.h"
#include "platform/encoding.h"
#include "platform/host_facts.h"
#include "platform/process.h"
#include "resource/archive.h"
#include "resource/trace.h"
#include "script/choice_numbers.h"
#include "script/line_ranges.h"
#include "script/script_library.h"
#include "script/script_structure.h"
#include "script/statement.h"
#include "tools/commands.h"
#include "ui/report_lines.h"

namespace velmira::tool {
namespace {

namespace fs = std::filesystem;

bool parseNumber(std::string_view text, uint32_t& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// One run of the engine: the last leg of a route, from the state it resumed (or from the
// start) to where it ended or its choices ran out.
struct Run {
    bool made = false;                             // false: the run could not be made
    std::string ending;                            // as velmira's route line says it
    uint64_t ms = 0;                               // virtual time of this run
    std::vector<std::string> failed;               // the failing lines' trace texts
    std::vector<int32_t> offered;                  // the choices where the list ran out
    std::map<int32_t, std::string> choiceTexts;    // number -> "number text"
    std::map<std::string, std::set<uint32_t>> ran; // UTF-8 script name -> 0-based lines
    std::string state;                             // the state's key where the list ran out
    std::string place;                             // the line that offered the choices
    bool ranOut() const { return report::routeRanOut(ending); }
};

// A route: the choices of a first visit, and for a second visit also those taken on it.
// Routes sort depth first, a first visit's second visits right after it.
struct Route {
    std::vector<int32_t> first;
    std::optional<std::vector<int32_t>> second;
    auto operator<=>(const Route&) const = default;

    // The choices of the visit this route's last run belongs to.
    const std::vector<int32_t>& choices() const { return second ? *second : first; }
    Route then(int32_t choice) const {
        Route next = *this;
        (next.second ? *next.second : next.first).push_back(choice);
        return next;
    }
    // The route whose run this one's follows (none for the first run of a visit), and the
    // route it hangs from in the tree (a second visit's start hangs from its first visit).
    std::optional<Route> previous() const {
        if (choices().empty()) return std::nullopt;
        Route before = *this;
        (before.second ? *before.second : before.first).pop_back();
        return before;
    }
    std::optional<Route> parent() const {
        if (second && second->empty()) return Route{first, std::nullopt};
        return previous();
    }
    std::string name() const {
        std::string text = first.empty() ? "(none)" : formatChoiceNumbers(first);
        if (second)
            text += ", second visit " + (second->empty() ? "(none)" : formatChoiceNumbers(*second));
        return text;
    }
};

// What the walk over the runs made of a route.
struct Walked {
    enum class Kind : uint8_t {
        Branches,     // a menu whose state it owns: each choice is a route of its own
        Joins,        // a menu whose state another route owns
        Ends,         // the run ended (or reached a menu where no choice can be taken)
        CutAtChoices, // a menu past --max-choices
        Broken,       // the run could not be made, or wrote no state
        Missing,      // merging: no report holds the run
    };
    Kind kind = Kind::Ends;
    Route owner;          // Joins: the route that owns the state
    uint64_t totalMs = 0; // virtual time of the route's runs of this visit
};

// One report line of a script as the unreached lines count it.
struct ScriptLines {
    std::set<uint32_t> counted;                         // lines that count (0-based)
    std::map<uint32_t, std::set<uint32_t>> selectLines; // a SELECT line -> its choice lines
};

// A flat JSON object of one line, as this command writes them: string, number and
// true/false values. False for anything else.
bool parseJsonLine(std::string_view text, std::map<std::string, std::string>& object) {
    size_t at = 0;
    auto blanks = [&] {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r'))
            ++at;
    };
    auto string = [&](std::string& out) {
        if (at >= text.size() || text[at] != '"') return false;
        ++at;
        while (at < text.size() && text[at] != '"') {
            char c = text[at++];
            if (c == '\\') {
                if (at >= text.size()) return false;
                c = text[at++];
                if (c == 'u') {
                    uint32_t code = 0;
                    if (at + 4 > text.size() ||
                        std::from_chars(text.data() + at, text.data() + at + 4, code, 16).ptr !=
                            text.data() + at + 4 ||
                        code > 0x7f)
                        return false;
                    at += 4;
                    c = static_cast<char>(code);
                } else if (c == 'n') {
                    c = '\n';
                } else if (c != '"' && c != '\\' && c != '/') {
                    return false;
                }
            }
            out += c;
        }
        if (at >= text.size()) return false;
        ++at;
        return true;
    };
    blanks();
    if (at >= text.size() || text[at++] != '{') return false;
    blanks();
    if (at < text.size() && text[at] == '}') return true;
    for (;;) {
        std::string key, value;
        blanks();
        if (!string(key)) return false;
        blanks();
        if (at >= text.size() || text[at++] != ':') return false;
        blanks();
        if (at < text.size() && text[at] == '"') {
            if (!string(value)) return false;
        } else {
            while (at < text.size() && text[at] != ',' && text[at] != '}' && text[at] != ' ')
                value += text[at++];
            if (value.empty()) return false;
        }
        object[key] = std::move(value);
        blanks();
        if (at >= text.size()) return false;
        if (text[at] == '}') return true;
        if (text[at++] != ',') return false;
    }
}

class Explorer {
  public:
    struct Settings {
        std::string gameDir;
        std::string saveDir;
        uint32_t maxChoices = 64;
        uint32_t maxMinutes = 10;
        uint32_t jobs = 1;
        std::string graphPath;
        bool secondVisit = false;
        bool json = false;
        uint32_t shard = 0, shards = 0; // --shard K/N (0/0: the whole tree)
    };
    explicit Explorer(Settings settings)
        : s_(std::move(settings)), engine_(platform::executableFolder() + "velmira") {}

    int explore() {
        // A killed explore leaves its scratch folder behind: this one sweeps those away.
        const std::string scratch = platform::makeScratchFolder("velmira-explore-");
        if (scratch.empty()) {
            std::fprintf(stderr, "velmira-tool: cannot make a scratch folder\n");
            return kExitFailure;
        }
        scratch_ = scratch;
        walk([this](const std::vector<Route>& level) { runLevel(level); });
        std::error_code ec;
        fs::remove_all(scratch_, ec);
        readScripts();
        if (!s_.graphPath.empty()) writeGraph();
        return report();
    }

    // Reads the runs and scripts of shard reports and reports them as one.
    int merge(const std::vector<std::string>& files) {
        bool settingsSeen = false;
        for (const std::string& file : files) {
            std::ifstream in(file);
            if (!in) {
                std::fprintf(stderr, "velmira-tool: cannot read %s\n", file.c_str());
                return kExitFailure;
            }
            size_t number = 0;
            for (std::string line; std::getline(in, line);) {
                ++number;
                std::map<std::string, std::string> o;
                if (!parseJsonLine(line, o) || !readRecord(o, settingsSeen)) {
                    std::fprintf(stderr, "velmira-tool: %s:%zu: not a line of an explore report\n",
                                 file.c_str(), number);
                    return kExitFailure;
                }
            }
        }
        walk([](const std::vector<Route>&) {});
        return report();
    }

  private:
    // Visits the route tree level by level from the first run: runLevel makes the runs of
    // a level that are not in runs_ yet, then each route of the level, in depth-first
    // order, owns the state it reached or joins the route that reached it first.
    void walk(const std::function<void(const std::vector<Route>&)>& runLevel) {
        std::vector<Route> level{Route{}};
        std::map<std::string, Route> owners;
        std::map<Route, uint32_t> shardOf; // below the split: the shard a route is dealt to
        bool split = false;
        while (!level.empty()) {
            std::sort(level.begin(), level.end());
            if (s_.shards > 0 && !split && level.size() >= s_.shards) {
                split = true;
                for (size_t i = 0; i < level.size(); ++i)
                    shardOf[level[i]] = static_cast<uint32_t>(i % s_.shards) + 1;
            }
            if (split) {
                std::erase_if(level, [&](const Route& r) { return shardOf[r] != s_.shard; });
            }
            runLevel(level);
            std::vector<Route> next;
            auto follow = [&](const Route& parent, Route child) {
                if (split) shardOf[child] = shardOf[parent];
                next.push_back(std::move(child));
            };
            for (const Route& route : level) {
                Walked& w = walked_[route];
                const auto found = runs_.find(route);
                if (found == runs_.end()) {
                    w.kind = Walked::Kind::Missing;
                    continue;
                }
                const Run& run = found->second;
                const std::optional<Route> previous = route.previous();
                w.totalMs = run.ms + (previous ? walked_[*previous].totalMs : 0);
                if (!run.made) {
                    w.kind = Walked::Kind::Broken;
                } else if (run.ranOut() && !run.offered.empty()) {
                    if (route.choices().size() >= s_.maxChoices) {
                        w.kind = Walked::Kind::CutAtChoices;
                    } else if (run.state.empty()) {
                        w.kind = Walked::Kind::Broken;
                    } else if (const auto owner = owners.find(run.state); owner != owners.end()) {
                        w.kind = Walked::Kind::Joins;
                        w.owner = owner->second;
                    } else {
                        owners.emplace(run.state, route);
                        w.kind = Walked::Kind::Branches;
                        for (int32_t choice : run.offered)
                            follow(route, route.then(choice));
                    }
                } else {
                    w.kind = Walked::Kind::Ends;
                    if (s_.secondVisit && !route.second)
                        follow(route, Route{route.first, std::vector<int32_t>{}});
                }
            }
            level = std::move(next);
        }
        states_ = owners.size();
    }

    // The virtual time left to a route's next run.
    uint64_t budgetAfter(const std::optional<Route>& previous) const {
        const uint64_t limit = uint64_t{s_.maxMinutes} * 60000u;
        if (!previous) return limit;
        const auto w = walked_.find(*previous);
        const uint64_t spent = w == walked_.end() ? 0 : w->second.totalMs;
        return spent >= limit ? 1 : limit - spent;
    }

    // The runs of a level, --jobs at a time.
    void runLevel(const std::vector<Route>& level) {
        // The state each run resumes, read before the runs add to runs_.
        std::vector<std::string> from(level.size());
        for (size_t i = 0; i < level.size(); ++i)
            if (const std::optional<Route> previous = level[i].previous())
                from[i] = runs_.at(*previous).state;
        std::atomic<size_t> nextJob{0};
        std::mutex mutex;
        auto worker = [&] {
            for (size_t i = nextJob++; i < level.size(); i = nextJob++) {
                Run run;
                play(level[i], from[i], run, i);
                std::lock_guard lock(mutex);
                runs_.emplace(level[i], std::move(run));
            }
        };
        std::vector<std::thread> workers;
        for (uint32_t i = 0; i < std::min<size_t>(s_.jobs, level.size()); ++i)
            workers.emplace_back(worker);
        for (std::thread& t : workers)
            t.join();
        ++levels_;
    }

    fs::path stateFolder(const std::string& key) const { return scratch_ / ("state-" + key); }
    fs::path leftBehind(const Route& route) const {
        return scratch_ / ("left" + formatChoiceNumbers(route.first, '_'));
    }

    // One run: from the state of the menu the route's last choice is taken at (its save
    // folder copied), or from the start over a fresh save folder, a copy of --save-dir or,
    // for a second visit, what the first visit left behind.
    void play(const Route& route, const std::string& key, Run& run, size_t job) {
        const fs::path work =
            scratch_ / ("run" + std::to_string(levels_) + "_" + std::to_string(job));
        const fs::path save = work / "save";
        const fs::path stateOut = work / "state";
        std::error_code ec;
        fs::remove_all(work, ec);
        fs::create_directories(work, ec);
        const std::optional<Route> previous = route.previous();
        // In author mode a game being written plays from its loose files as pack would
        // store them; a packed game plays as it does for a player.
        std::vector<std::string> argv = {
            engine_,   "--headless", "--dev", "--max-ms", std::to_string(budgetAfter(previous)),
            "--choose"};
        fs::path from;
        if (previous) {
            from = stateFolder(key) / "save";
            argv.push_back(std::to_string(route.choices().back()));
            argv.push_back("--route-state");
            argv.push_back((stateFolder(key) / "state").string());
        } else {
            from = route.second ? leftBehind(route) : fs::path(s_.saveDir);
            argv.push_back("");
        }
        if (!from.empty() && fs::exists(from, ec)) {
            fs::copy(from, save, fs::copy_options::recursive, ec);
            if (ec) return;
        }
        argv.insert(argv.end(), {"--route-state-out", stateOut.string(), "--save-dir",
                                 save.string(), s_.gameDir});
        std::string out;
        report::Route said;
        if (platform::runProgram(argv, out) != 0 || !report::parseRoute(out, said)) {
            fs::remove_all(work, ec);
            return;
        }
        run.made = true;
        run.ending = std::move(said.ending);
        run.ms = said.ms;
        // A line that failed twice on one run is one failing line of it.
        for (std::string& line : said.failed)
            if (std::find(run.failed.begin(), run.failed.end(), line) == run.failed.end())
                run.failed.push_back(std::move(line));
        run.offered = std::move(said.offered);
        for (auto& [name, lines] : said.ran)
            run.ran[name].merge(lines);
        for (std::string& text : said.offeredTexts) {
            const int32_t number = static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
            run.choiceTexts[number] = std::move(text);
        }
        run.state = std::move(said.state);
        run.place = std::move(said.statePlace);
        if (!run.state.empty()) {
            // The first run to reach a state keeps it; the others' are the same.
            std::lock_guard lock(filesMutex_);
            const fs::path kept = stateFolder(run.state);
            if (!fs::exists(kept, ec)) {
                fs::create_directories(kept, ec);
                fs::rename(stateOut, kept / "state", ec);
                if (!ec && fs::exists(save)) fs::rename(save, kept / "save", ec);
                if (ec) run.state.clear();
            }
        } else if (s_.secondVisit && !route.second && fs::exists(save, ec)) {
            fs::rename(save, leftBehind(route), ec);
            if (ec) run.made = false;
        }
        fs::remove_all(work, ec);
    }

    // What counts of each script the runs ran (see the header comment).
    void readScripts() {
        std::set<std::string> names;
        for (const auto& [route, w] : walked_) {
            const auto run = runs_.find(route);
            if (run == runs_.end()) continue;
            for (const auto& [name, lines] : run->second.ran)
                names.insert(name);
        }
        std::string data = s_.gameDir;
        if (!data.empty() && data.back() != '/') data += '/';
        Trace silent;
        const AuthoredFiles authored;
        ArchiveIndex archives(data + "data/", silent, &authored);
        archives.mountAll();
        for (const std::string& name : names) {
            ScriptFile script;
            if (!script.load(archives, platform::utf8ToSjis(name))) continue;
            const TextLines& text = script.lines;
            ScriptLines& lines = scripts_[name];
            const uint32_t count = static_cast<uint32_t>(text.count());
            for (uint32_t i = 0; i < count; ++i) {
                const std::string_view line = text.view(static_cast<int>(i));
                const LineKind kind = lineKind(line);
                if (kind == LineKind::Empty || kind == LineKind::Comment || kind == LineKind::Label)
                    continue;
                lines.counted.insert(i);
                if (kind != LineKind::Statement ||
                    splitStatement(line.substr(1)).kind != StatementKind::Select)
                    continue;
                uint32_t next = i + 1;
                scanChoices(text, next, [&](int, uint32_t at, std::string_view) {
                    lines.selectLines[i].insert(at);
                });
            }
        }
    }

    // One record of a shard's report: the runs and scripts are taken, the rest is what
    // they gave and is made again. False for a record this command never writes.
    bool readRecord(const std::map<std::string, std::string>& o, bool& settingsSeen) {
        auto field = [&](const char* key) {
            const auto it = o.find(key);
            return it == o.end() ? std::string() : it->second;
        };
        const std::string kind = field("kind");
        if (kind == "explore") {
            uint32_t maxChoices = 0, maxMinutes = 0;
            if (!parseNumber(field("max-choices"), maxChoices) ||
                !parseNumber(field("max-minutes"), maxMinutes))
                return false;
            const bool secondVisit = field("second-visit") == "true";
            if (settingsSeen && (maxChoices != s_.maxChoices || maxMinutes != s_.maxMinutes ||
                                 secondVisit != s_.secondVisit)) {
                std::fprintf(stderr,
                             "velmira-tool: the reports were explored with other options\n");
                return false;
            }
            settingsSeen = true;
            s_.maxChoices = maxChoices;
            s_.maxMinutes = maxMinutes;
            s_.secondVisit = secondVisit;
            return true;
        }
        if (kind == "route" || kind == "failing" || kind == "unreached" || kind == "summary")
            return true;
        if (kind == "script") {
            ScriptLines& lines = scripts_[field("name")];
            addLineRanges(field("lines"), lines.counted);
            const std::string selects = field("selects");
            for (size_t at = 0; at < selects.size();) {
                size_t end = selects.find(' ', at);
                if (end == std::string::npos) end = selects.size();
                const std::string_view one = std::string_view(selects).substr(at, end - at);
                const size_t colon = one.find(':');
                uint32_t select = 0;
                if (colon == std::string_view::npos || !parseNumber(one.substr(0, colon), select) ||
                    select == 0)
                    return false;
                addLineRanges(one.substr(colon + 1), lines.selectLines[select - 1]);
                at = end + 1;
            }
            return true;
        }
        Route route;
        if (auto first = parseChoiceNumbers(field("route")))
            route.first = std::move(*first);
        else
            return false;
        if (o.count("second")) {
            auto second = parseChoiceNumbers(field("second"));
            if (!second) return false;
            route.second = std::move(*second);
        }
        if (kind == "run") {
            Run run;
            run.made = field("made") == "true";
            run.ending = field("ending");
            run.ms = std::strtoull(field("ms").c_str(), nullptr, 10);
            if (auto offered = parseChoiceNumbers(field("offered")))
                run.offered = std::move(*offered);
            run.state = field("state");
            run.place = field("place");
            // A run two shards made is the same run: the first report's is kept.
            mergedRoutes_.insert(route);
            runs_.emplace(route, std::move(run));
            return true;
        }
        if (!mergedRoutes_.count(route)) return false;
        Run& run = runs_[route];
        if (kind == "failed") {
            // Each shard repeats the runs they share: their lines are taken once.
            if (!sawRecord_.insert(std::string(kind) + route.name() + field("line")).second)
                return true;
            run.failed.push_back(field("line"));
            return true;
        }
        if (kind == "ran") {
            addLineRanges(field("lines"), run.ran[field("script")]);
            return true;
        }
        return false;
    }

    // Each route's failing lines of this visit, its own run's and those of the runs before.
    std::vector<std::string> failedOn(const Route& route) const {
        std::vector<std::string> lines;
        for (std::optional<Route> r = route; r; r = r->previous()) {
            const auto run = runs_.find(*r);
            if (run == runs_.end()) continue;
            for (const std::string& line : run->second.failed)
                if (std::find(lines.begin(), lines.end(), line) == lines.end())
                    lines.push_back(line);
        }
        return lines;
    }

    std::string routeEnding(const Route& route, const Walked& w) const {
        const auto found = runs_.find(route);
        switch (w.kind) {
        case Walked::Kind::Missing:
            return "not in the reports merged";
        case Walked::Kind::Broken:
            return "the run could not be made";
        case Walked::Kind::Joins:
            return "joins route " + w.owner.name() + " at " + found->second.place;
        case Walked::Kind::CutAtChoices:
            return "cut at --max-choices " + std::to_string(s_.maxChoices);
        case Walked::Kind::Branches:
        case Walked::Kind::Ends:
            break;
        }
        const Run& run = found->second;
        std::string ending = run.ending;
        if (run.ranOut()) {
            const size_t at = ending.find(" at ");
            ending = "no choice can be taken" + (at == std::string::npos ? "" : ending.substr(at));
        } else if (ending == report::kRouteCut) {
            ending = "cut at --max-minutes " + std::to_string(s_.maxMinutes);
        }
        return ending;
    }

    void print(const std::string& line) { std::printf("%s\n", line.c_str()); }

    int report() {
        // The routes, depth first: every route the tree ends in.
        size_t routes = 0, secondVisits = 0, joining = 0;
        bool broken = false;
        uint64_t totalMs = 0;
        std::map<std::string, std::set<uint32_t>> ran;
        std::vector<std::string> failingOrder;
        std::map<std::string, std::pair<size_t, std::string>> failing; // routes, first route
        std::vector<std::string> out;
        if (s_.json) {
            print("{\"kind\": \"explore\", \"max-choices\": " + std::to_string(s_.maxChoices) +
                  ", \"max-minutes\": " + std::to_string(s_.maxMinutes) +
                  ", \"second-visit\": " + (s_.secondVisit ? "true" : "false") + "}");
        }
        for (const auto& [route, w] : walked_) {
            const auto found = runs_.find(route);
            if (found != runs_.end()) {
                const Run& run = found->second;
                totalMs += run.ms;
                for (const auto& [name, lines] : run.ran)
                    ran[name].insert(lines.begin(), lines.end());
                if (s_.json) printRun(route, run);
            }
            if (w.kind == Walked::Kind::Branches) continue;
            ++routes;
            if (route.second) ++secondVisits;
            if (w.kind == Walked::Kind::Joins) ++joining;
            if (w.kind == Walked::Kind::Broken || w.kind == Walked::Kind::Missing) broken = true;
            for (const std::string& line : failedOn(route)) {
                auto [it, added] = failing.try_emplace(line, 0, route.name());
                if (added) failingOrder.push_back(line);
                ++it->second.first;
            }
            const std::string ending = routeEnding(route, w);
            const bool timed = w.kind == Walked::Kind::Ends || w.kind == Walked::Kind::CutAtChoices;
            if (s_.json) {
                out.push_back("{\"kind\": \"route\", " + routeFields(route) +
                              ", \"ending\": " + jsonString(ending) +
                              (timed ? ", \"ms\": " + std::to_string(w.totalMs) : "") + "}");
            } else {
                out.push_back("route " + route.name() + ": " + ending +
                              (timed ? " at " + std::to_string(w.totalMs) + " ms" : ""));
            }
        }
        if (s_.json) {
            for (const auto& [name, lines] : scripts_) {
                if (!ran.count(name)) continue;
                std::string selects;
                for (const auto& [select, choices] : lines.selectLines)
                    selects += (selects.empty() ? "" : " ") + std::to_string(select + 1) + ":" +
                               formatLineRanges(choices);
                print("{\"kind\": \"script\", \"name\": " + jsonString(name) +
                      ", \"lines\": " + jsonString(formatLineRanges(lines.counted)) +
                      ", \"selects\": " + jsonString(selects) + "}");
            }
        }
        for (const std::string& line : out)
            print(line);
        for (const std::string& line : failingOrder) {
            const auto& [count, first] = failing[line];
            if (s_.json) {
                print("{\"kind\": \"failing\", \"line\": " + jsonString(line) + ", \"routes\": " +
                      std::to_string(count) + ", \"first route\": " + jsonString(first) + "}");
            } else {
                print("failing line on " + std::to_string(count) + " route" +
                      (count == 1 ? "" : "s") + ", first route " + first + ": " + line);
            }
        }
        for (const auto& [name, lines] : ran) {
            const auto script = scripts_.find(name);
            if (script == scripts_.end()) continue;
            std::set<uint32_t> unreached;
            std::set<uint32_t> choiceLines;
            for (const auto& [select, choices] : script->second.selectLines)
                if (lines.count(select)) choiceLines.insert(choices.begin(), choices.end());
            for (uint32_t line : script->second.counted)
                if (!lines.count(line) && !choiceLines.count(line)) unreached.insert(line);
            if (unreached.empty()) continue;
            if (s_.json)
                print("{\"kind\": \"unreached\", \"script\": " + jsonString(name) +
                      ", \"lines\": " + jsonString(formatLineRanges(unreached)) + "}");
            else
                print("unreached " + name + ": " + formatLineRanges(unreached));
        }
        char minutes[32];
        std::snprintf(minutes, sizeof minutes, "%.1f", static_cast<double>(totalMs) / 60000.0);
        if (s_.json) {
            print("{\"kind\": \"summary\", \"routes\": " + std::to_string(routes) +
                  ", \"second visits\": " + std::to_string(secondVisits) + ", \"joining\": " +
                  std::to_string(joining) + ", \"states\": " + std::to_string(states_) +
                  ", \"runs\": " + std::to_string(walkedRuns()) + ", \"virtual minutes\": " +
                  minutes + ", \"failing lines\": " + std::to_string(failing.size()) +
                  ", \"broken\": " + (broken ? "true" : "false") + "}");
        } else {
            std::string summary = std::to_string(routes) + " route" + (routes == 1 ? "" : "s");
            std::string notes;
            if (s_.secondVisit)
                notes +=
                    std::to_string(secondVisits) + " second visit" + (secondVisits == 1 ? "" : "s");
            if (joining > 0)
                notes += (notes.empty() ? "" : ", ") + std::to_string(joining) + " joining";
            if (!notes.empty()) summary += " (" + notes + ")";
            summary += ", " + std::to_string(states_) + " state" + (states_ == 1 ? "" : "s") +
                       ", " + std::to_string(walkedRuns()) + " run" +
                       (walkedRuns() == 1 ? "" : "s") + " in " + minutes + " virtual minutes: ";
            if (failing.empty() && !broken)
                summary += "no failing line";
            else
                summary += std::to_string(failing.size()) + " failing line" +
                           (failing.size() == 1 ? "" : "s") +
                           (broken ? ", and runs that could not be made" : "");
            print(summary);
        }
        return !failing.empty() || broken ? kExitFailure : kExitOk;
    }

    // The runs the walk went through (a merge holds runs it leaves out).
    size_t walkedRuns() const {
        size_t n = 0;
        for (const auto& [route, w] : walked_)
            n += runs_.count(route);
        return n;
    }

    static std::string routeFields(const Route& route) {
        std::string text = "\"route\": " + jsonString(formatChoiceNumbers(route.first));
        if (route.second) text += ", \"second\": " + jsonString(formatChoiceNumbers(*route.second));
        return text;
    }

    void printRun(const Route& route, const Run& run) {
        const std::string fields = routeFields(route);
        print("{\"kind\": \"run\", " + fields + ", \"made\": " + (run.made ? "true" : "false") +
              ", \"ending\": " + jsonString(run.ending) + ", \"ms\": " + std::to_string(run.ms) +
              ", \"offered\": " + jsonString(formatChoiceNumbers(run.offered)) + ", \"state\": " +
              jsonString(run.state) + ", \"place\": " + jsonString(run.place) + "}");
        for (const std::string& line : run.failed)
            print("{\"kind\": \"failed\", " + fields + ", \"line\": " + jsonString(line) + "}");
        for (const auto& [name, lines] : run.ran)
            print("{\"kind\": \"ran\", " + fields + ", \"script\": " + jsonString(name) +
                  ", \"lines\": " + jsonString(formatLineRanges(lines)) + "}");
    }

    // The route tree as Graphviz DOT: a node per menu reached and per route's end, an
    // edge per choice labelled with its text (UTF-8), a dashed edge from a route that
    // joins another to it; OUT.svg beside it when dot is here. A second visit hangs from
    // the end of its first, by an edge "second visit".
    void writeGraph() {
        auto id = [](const Route& route) {
            std::string text = "\"r" + formatChoiceNumbers(route.first, '_');
            if (route.second) text += "_v" + formatChoiceNumbers(*route.second, '_');
            return text + "\"";
        };
        auto quoted = [](const std::string& text) {
            std::string out = "\"";
            for (char c : text) {
                if (c == '"' || c == '\\') out += '\\';
                if (c == '\n') {
                    out += "\\n";
                    continue;
                }
                out += c;
            }
            return out + "\"";
        };
        std::string dot = "digraph routes {\n  node [shape=box, fontname=\"IPAGothic\"];\n";
        for (const auto& [route, w] : walked_) {
            const std::vector<int32_t>& choices = route.choices();
            std::string label = route.second ? "second visit" : "";
            if (!choices.empty())
                label += (label.empty() ? "after " : ", after ") + formatChoiceNumbers(choices);
            if (label.empty()) label = "start";
            if (w.kind != Walked::Kind::Branches) {
                std::string ending = routeEnding(route, w);
                label += '\n';
                label += ending.substr(0, ending.find(" at choice shown"));
                const size_t failed = failedOn(route).size();
                if (failed > 0) {
                    label += '\n';
                    label += std::to_string(failed);
                    label += " failing line(s)";
                }
            }
            dot += "  " + id(route) + " [label=" + quoted(label) + "];\n";
            if (w.kind == Walked::Kind::Joins)
                dot += "  " + id(route) + " -> " + id(w.owner) + " [style=dashed];\n";
            const std::optional<Route> parent = route.parent();
            if (!parent) continue;
            std::string edge = "second visit";
            if (!choices.empty()) {
                edge = std::to_string(choices.back());
                const auto up = runs_.find(*parent);
                if (up != runs_.end()) {
                    const auto text = up->second.choiceTexts.find(choices.back());
                    if (text != up->second.choiceTexts.end()) edge = text->second;
                }
            }
            dot += "  " + id(*parent) + " -> " + id(route) + " [label=" + quoted(edge) + "];\n";
        }
        dot += "}\n";
        std::FILE* out = std::fopen(s_.graphPath.c_str(), "wb");
        if (!out || std::fwrite(dot.data(), 1, dot.size(), out) != dot.size()) {
            if (out) std::fclose(out);
            std::fprintf(stderr, "velmira-tool: cannot write %s\n", s_.graphPath.c_str());
            return;
        }
        std::fclose(out);
        std::error_code ec;
        if (!fs::is_regular_file("/usr/bin/dot", ec)) return;
        std::string svg = s_.graphPath;
        if (svg.ends_with(".dot")) svg.resize(svg.size() - 4);
        svg += ".svg";
        std::string ignored;
        if (platform::runProgram({"/usr/bin/dot", "-Tsvg", s_.graphPath, "-o", svg}, ignored) != 0)
            std::fprintf(stderr, "velmira-tool: dot could not draw %s\n", s_.graphPath.c_str());
    }

    Settings s_;
    std::string engine_;
    fs::path scratch_;
    std::mutex filesMutex_;
    size_t levels_ = 0;
    size_t states_ = 0;
    std::map<Route, Run> runs_;
    std::map<Route, Walked> walked_;
    std::map<std::string, ScriptLines> scripts_;
    std::set<Route> mergedRoutes_;
    std::set<std::string> sawRecord_;
};

} // namespace

int runExplore(const Args& args) {
    Explorer::Settings settings;
    // One run per core at a time.
    settings.jobs = std::max(1u, std::thread::hardware_concurrency());
    bool merging = false;
    for (const platform::GivenOption& given : args.options) {
        const std::string& value = given.value;
        const auto bad = [&](std::string_view wanted) {
            return badValue("explore", given.name, value, wanted);
        };
        if (given.name == "max-choices") {
            if (!parseNumber(value, settings.maxChoices)) return bad("a whole number");
        } else if (given.name == "max-minutes") {
            if (!parseNumber(value, settings.maxMinutes) || settings.maxMinutes == 0 ||
                settings.maxMinutes > 60000)
                return bad("a number of minutes from 1 to 60000");
        } else if (given.name == "jobs") {
            if (!parseNumber(value, settings.jobs) || settings.jobs == 0 || settings.jobs > 256)
                return bad("a number of runs from 1 to 256");
        } else if (given.name == "graph") {
            settings.graphPath = value;
        } else if (given.name == "save-dir") {
            settings.saveDir = value;
        } else if (given.name == "second-visit") {
            settings.secondVisit = true;
        } else if (given.name == "format") {
            if (value != "text" && value != "json") return bad("text or json");
            settings.json = value == "json";
        } else if (given.name == "shard") {
            const size_t slash = value.find('/');
            if (slash == std::string::npos ||
                !parseNumber(std::string_view(value).substr(0, slash), settings.shard) ||
                !parseNumber(std::string_view(value).substr(slash + 1), settings.shards) ||
                settings.shard == 0 || settings.shard > settings.shards)
                return bad("K/N, a shard K from 1 to N");
        } else if (given.name == "merge") {
            merging = true;
        }
    }
    if (merging) {
        // Merging explores nothing: only --format goes with it.
        if (args.operands.empty() || args.options.size() > 2 || !settings.graphPath.empty() ||
            settings.shards != 0)
            return kExitUsage;
        for (const platform::GivenOption& given : args.options)
            if (given.name != "merge" && given.name != "format") return kExitUsage;
        Explorer explorer(settings);
        return explorer.merge(args.operands);
    }
    if (args.operands.size() != 1 || args.operands[0].empty()) return kExitUsage;
    settings.gameDir = args.operands[0];
    Explorer explorer(settings);
    return explorer.explore();
}

} // namespace velmira::tool
