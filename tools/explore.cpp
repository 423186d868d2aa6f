// velmira-tool explore [--max-choices N] [--max-minutes M] [--jobs N] [--save-dir DIR]
//                      [--graph OUT.dot] [--second-visit] GAME_DIR:
// plays the game headless through every combination of choices (a click challenge is one:
// won or left to run out), depth first, and reports
// each route as its choice sequence and how it ended, with the script lines that failed
// on it:
//
//   route 1,2: the root script ended at 3116 ms
//     failed エラー（start.txt:14）: unknown command "bgmm"
//   route 2: quit at 1816 ms
//   unreached tower.txt: 40-42,97
//   2 routes in 0.1 virtual minutes: 1 failing line
//
// The unreached lines are those of the scripts the routes ran that no route ran: not
// counting empty lines, comments, labels, and the choice lines of a SELECT that ran (the
// menu reads them; they are never run one by one).
//
// It drives the real engine: the velmira program beside this tool, one run per route
// (and one per choice menu reached), each taking its choices from --choose; --jobs runs
// (default: one per core) go at once. A run whose
// list is used up at a menu names the choices a click could take there; each becomes a
// route of its own. Every run starts from the same save folder state — a fresh player,
// or a copy of --save-dir — in a scratch folder of its own, so a route is reproducible.
//
// With --second-visit each route is played again over the save folder its first play
// left behind (the global flags: a story may change on a second visit), every choice of
// the second visit explored as above; those routes are reported as second visits, and
// their lines count for the unreached ones:
//
//   route 1,2, second visit 3: the root script ended at 2900 ms
//   54 routes (48 second visits) in 24.7 virtual minutes: no failing line
//
// A route ends when the root script runs to its end, when the script quits, at
// --max-minutes of virtual time (default 10) or at --max-choices choices (default 64).
// Exit status 1 when a route hit a failing line or a run could not be made, 0 otherwise,
// 2 for a wrong command line.
#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

struct Run {
    std::string ending;                            // as the route line says it
    uint64_t ms = 0;                               // virtual time the run took
    std::vector<std::string> failed;               // the failing lines' trace texts
    std::vector<int32_t> offered;                  // the choices at the menu where the list ran out
    std::map<std::string, std::set<uint32_t>> ran; // UTF-8 script name -> 0-based lines
    std::map<int32_t, std::string> choiceTexts;    // number -> "number text"
    bool ranOut = false;
};

bool parseNumber(const std::string& text, uint32_t& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// The route report of one headless run (see the README's --choose): false when it is not
// there (the run could not be made or ended otherwise).
bool parseRun(const std::string& out, Run& run) {
    report::Route route;
    if (!report::parseRoute(out, route)) return false;
    run.ending = std::move(route.ending);
    run.ms = route.ms;
    run.failed = std::move(route.failed);
    run.offered = std::move(route.offered);
    for (auto& [name, lines] : route.ran)
        run.ran[name].merge(lines);
    for (std::string& text : route.offeredTexts) {
        const int32_t number = static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
        run.choiceTexts[number] = std::move(text);
    }
    run.ranOut = report::routeRanOut(run.ending);
    return true;
}

// A route: the choices of a first visit, and for a second visit also those taken on it.
// Routes sort depth first, a first visit's second visits right after it.
struct Route {
    std::vector<int32_t> first;
    std::optional<std::vector<int32_t>> second;
    auto operator<=>(const Route&) const = default;

    // The choices this route's run takes.
    const std::vector<int32_t>& choices() const { return second ? *second : first; }
    // The same route after one more choice.
    Route then(int32_t choice) const {
        Route next = *this;
        (next.second ? *next.second : next.first).push_back(choice);
        return next;
    }
};

class Explorer {
  public:
    Explorer(std::string gameDir, std::string saveDir, uint32_t maxChoices, uint32_t maxMinutes,
             uint32_t jobs, std::string graphPath, bool secondVisit)
        : gameDir_(std::move(gameDir)), saveDir_(std::move(saveDir)), maxChoices_(maxChoices),
          maxMinutes_(maxMinutes), jobs_(jobs), graphPath_(std::move(graphPath)),
          secondVisit_(secondVisit), engine_(platform::executableFolder() + "velmira") {}

    int run() {
        // A killed explore leaves its scratch folder behind: this one sweeps those away.
        const std::string scratch = platform::makeScratchFolder("velmira-explore-");
        if (scratch.empty()) {
            std::fprintf(stderr, "velmira-tool: cannot make a scratch folder\n");
            return kExitFailure;
        }
        scratch_ = scratch;
        std::error_code ec;
        explore();
        fs::remove_all(scratch_, ec);
        reportUnreached();
        std::printf("%zu route%s", routes_, routes_ == 1 ? "" : "s");
        if (secondVisit_)
            std::printf(" (%zu second visit%s)", secondVisits_, secondVisits_ == 1 ? "" : "s");
        std::printf(" in %.1f virtual minutes: ", static_cast<double>(totalMs_) / 60000.0);
        if (failedLines_ == 0 && !broken_)
            std::printf("no failing line\n");
        else
            std::printf("%zu failing line%s%s\n", failedLines_, failedLines_ == 1 ? "" : "s",
                        broken_ ? ", and runs that could not be made" : "");
        return failedLines_ != 0 || broken_ ? kExitFailure : kExitOk;
    }

  private:
    // A menu at the end of the route opens a route for each choice a click could take
    // there, unless the route has reached --max-choices.
    bool branches(const Route& route, const Run& run) const {
        return run.ranOut && !run.offered.empty() && route.choices().size() < maxChoices_;
    }
    // A first visit whose route has ended is played again from what it left behind.
    bool visitedAgain(const Route& route, const Run& run) const {
        return secondVisit_ && !route.second && !branches(route, run);
    }

    // Plays every route, `jobs_` runs at a time. Each route is played once from the
    // start; the results are kept by route, so the report comes out in depth-first order
    // (a route sorts before its continuations, choice 1 before choice 2) whatever the
    // order the runs finished in.
    void explore() {
        std::deque<Route> queue{{}};
        std::map<Route, std::optional<Run>> results;
        std::mutex mutex;
        std::condition_variable wake;
        unsigned active = 0;
        auto worker = [&] {
            std::unique_lock lock(mutex);
            for (;;) {
                wake.wait(lock, [&] { return !queue.empty() || active == 0; });
                if (queue.empty()) return;
                Route route = std::move(queue.front());
                queue.pop_front();
                ++active;
                const size_t number = runs_++;
                lock.unlock();
                Run run;
                const bool played = play(route, run, number);
                lock.lock();
                --active;
                if (played && branches(route, run)) {
                    for (int32_t choice : run.offered)
                        queue.push_back(route.then(choice));
                } else if (played && visitedAgain(route, run)) {
                    queue.push_back(Route{route.first, std::vector<int32_t>{}});
                }
                results.emplace(std::move(route),
                                played ? std::optional<Run>(std::move(run)) : std::nullopt);
                wake.notify_all();
            }
        };
        std::vector<std::thread> workers;
        for (unsigned i = 0; i < jobs_; ++i)
            workers.emplace_back(worker);
        for (std::thread& t : workers)
            t.join();
        for (const auto& [route, run] : results)
            report(route, run);
        if (!graphPath_.empty()) writeGraph(results);
    }

    // The route tree as Graphviz DOT: a node per menu reached and per route's end, an
    // edge per choice labelled with its text (UTF-8); OUT.svg beside it when dot is here.
    // A second visit hangs from the end of its first, by an edge "second visit".
    void writeGraph(const std::map<Route, std::optional<Run>>& results) {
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
        for (const auto& [route, run] : results) {
            const std::vector<int32_t>& choices = route.choices();
            std::string label = route.second ? "second visit" : "";
            if (!choices.empty())
                label += (label.empty() ? "after " : ", after ") + formatChoiceNumbers(choices);
            if (label.empty()) label = "start";
            if (!run) {
                label += "\nthe run could not be made";
            } else if (!branches(route, *run)) {
                label += '\n';
                label += run->ending.substr(0, run->ending.find(" at choice shown"));
                if (!run->failed.empty()) {
                    label += '\n';
                    label += std::to_string(run->failed.size());
                    label += " failing line(s)";
                }
            }
            dot += "  " + id(route) + " [label=" + quoted(label) + "];\n";
            if (choices.empty() && !route.second) continue;
            Route parent = route;
            std::string edge = "second visit";
            if (choices.empty()) {
                parent.second.reset();
            } else {
                (parent.second ? *parent.second : parent.first).pop_back();
                edge = std::to_string(choices.back());
                const auto up = results.find(parent);
                if (up != results.end() && up->second) {
                    const auto text = up->second->choiceTexts.find(choices.back());
                    if (text != up->second->choiceTexts.end()) edge = text->second;
                }
            }
            dot += "  " + id(parent) + " -> " + id(route) + " [label=" + quoted(edge) + "];\n";
        }
        dot += "}\n";
        std::FILE* out = std::fopen(graphPath_.c_str(), "wb");
        if (!out || std::fwrite(dot.data(), 1, dot.size(), out) != dot.size()) {
            if (out) std::fclose(out);
            std::fprintf(stderr, "velmira-tool: cannot write %s\n", graphPath_.c_str());
            broken_ = true;
            return;
        }
        if (std::fclose(out) != 0) broken_ = true;
        std::error_code ec;
        if (!fs::is_regular_file("/usr/bin/dot", ec)) return;
        std::string svg = graphPath_;
        if (svg.ends_with(".dot")) svg.resize(svg.size() - 4);
        svg += ".svg";
        std::string ignored;
        if (platform::runProgram({"/usr/bin/dot", "-Tsvg", graphPath_, "-o", svg}, ignored) != 0) {
            std::fprintf(stderr, "velmira-tool: dot could not draw %s\n", graphPath_.c_str());
            broken_ = true;
        }
    }

    void report(const Route& route, const std::optional<Run>& run) {
        std::string name = route.first.empty() ? "(none)" : formatChoiceNumbers(route.first);
        if (route.second)
            name += ", second visit " +
                    (route.second->empty() ? "(none)" : formatChoiceNumbers(*route.second));
        if (!run) {
            std::printf("route %s: the run could not be made\n", name.c_str());
            broken_ = true;
            return;
        }
        totalMs_ += run->ms;
        for (const auto& [script, lines] : run->ran)
            ran_[script].insert(lines.begin(), lines.end());
        if (branches(route, *run)) return;
        std::string ending = run->ending;
        if (run->ranOut) {
            ending = run->offered.empty()
                         ? "no choice can be taken" + ending.substr(ending.find(" at "))
                         : "cut at --max-choices " + std::to_string(maxChoices_);
        } else if (ending == report::kRouteCut) {
            ending = "cut at --max-minutes " + std::to_string(maxMinutes_);
        }
        ++routes_;
        if (route.second) ++secondVisits_;
        std::printf("route %s: %s at %llu ms\n", name.c_str(), ending.c_str(),
                    static_cast<unsigned long long>(run->ms));
        for (const std::string& line : run->failed)
            std::printf("  failed %s\n", line.c_str());
        failedLines_ += run->failed.size();
    }

    void reportUnreached() {
        std::string data = gameDir_;
        if (!data.empty() && data.back() != '/') data += '/';
        Trace silent;
        ArchiveIndex archives(data + "data/", silent);
        archives.mountAll();
        for (const auto& [name, lines] : ran_) {
            ScriptFile script;
            if (!script.load(archives, platform::utf8ToSjis(name))) continue;
            const TextLines& text = script.lines;
            const uint32_t count = static_cast<uint32_t>(text.count());
            std::vector<bool> counted(count, false);
            for (uint32_t i = 0; i < count; ++i) {
                const std::string_view line = text.view(static_cast<int>(i));
                const LineKind kind = lineKind(line);
                if (kind == LineKind::Empty || kind == LineKind::Comment || kind == LineKind::Label)
                    counted[i] = true;
                if (lines.count(i) == 0 || kind != LineKind::Statement ||
                    splitStatement(line.substr(1)).kind != StatementKind::Select)
                    continue;
                uint32_t next = i + 1;
                scanChoices(text, next,
                            [&](int, uint32_t at, std::string_view) { counted[at] = true; });
            }
            std::set<uint32_t> unreached;
            for (uint32_t i = 0; i < count; ++i) {
                if (!counted[i] && lines.count(i) == 0) unreached.insert(i);
            }
            if (unreached.empty()) continue;
            std::printf("unreached %s: %s\n", name.c_str(), formatLineRanges(unreached).c_str());
        }
    }

    // Where a first visit's save folder is kept for its second visits.
    fs::path leftBehind(const Route& route) const {
        return scratch_ / ("left" + formatChoiceNumbers(route.first, '_'));
    }

    bool play(const Route& route, Run& run, size_t number) const {
        // Every first visit starts from the same save folder state; a second visit from
        // what its first visit left behind.
        const fs::path save = scratch_ / ("save" + std::to_string(number));
        std::error_code ec;
        fs::remove_all(save, ec);
        const fs::path from = route.second ? leftBehind(route) : fs::path(saveDir_);
        if (!from.empty() && (!route.second || fs::exists(from, ec))) {
            fs::copy(from, save, fs::copy_options::recursive, ec);
            if (ec) return false;
        }
        std::string out;
        const int status = platform::runProgram(
            {engine_, "--headless", "--max-ms", std::to_string(maxMinutes_ * 60000u), "--choose",
             formatChoiceNumbers(route.choices()), "--save-dir", save.string(), gameDir_},
            out);
        bool played = status == 0 && parseRun(out, run);
        if (played && visitedAgain(route, run) && fs::exists(save, ec)) {
            fs::rename(save, leftBehind(route), ec);
            played = !ec;
        }
        fs::remove_all(save, ec);
        return played;
    }

    std::string gameDir_;
    std::string saveDir_;
    uint32_t maxChoices_;
    uint32_t maxMinutes_;
    uint32_t jobs_;
    std::string graphPath_;
    bool secondVisit_;
    std::string engine_;
    fs::path scratch_;
    size_t runs_ = 0;
    size_t routes_ = 0;
    size_t secondVisits_ = 0;
    size_t failedLines_ = 0;
    uint64_t totalMs_ = 0;
    bool broken_ = false;
    std::map<std::string, std::set<uint32_t>> ran_; // every route's lines, per script
};

} // namespace

int runExplore(const Args& args) {
    uint32_t maxChoices = 64, maxMinutes = 10;
    // One run per core at a time.
    uint32_t jobs = std::max(1u, std::thread::hardware_concurrency());
    std::string gameDir, saveDir, graphPath;
    bool secondVisit = false;
    for (const platform::GivenOption& given : args.options) {
        const std::string& value = given.value;
        if (given.name == "max-choices") {
            if (!parseNumber(value, maxChoices)) return kExitUsage;
        } else if (given.name == "max-minutes") {
            if (!parseNumber(value, maxMinutes) || maxMinutes == 0 || maxMinutes > 60000)
                return kExitUsage;
        } else if (given.name == "jobs") {
            if (!parseNumber(value, jobs) || jobs == 0 || jobs > 256) return kExitUsage;
        } else if (given.name == "graph") {
            graphPath = value;
        } else if (given.name == "save-dir") {
            saveDir = value;
        } else if (given.name == "second-visit") {
            secondVisit = true;
        }
    }
    if (args.operands.size() != 1) return kExitUsage;
    gameDir = args.operands[0];
    if (gameDir.empty()) return kExitUsage;
    Explorer explorer(gameDir, saveDir, maxChoices, maxMinutes, jobs, graphPath, secondVisit);
    return explorer.run();
}

} // namespace velmira::tool
