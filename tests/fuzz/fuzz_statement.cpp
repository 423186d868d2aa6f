// Splits the input as a statement line, then runs it as a whole script ("start.txt")
// through the real step loop with a bounded number of pumps, so jumps, blocks, choices,
// calls and assignments meet arbitrary text.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "resource/archive.h"
#include "resource/config.h"
#include "resource/preferences.h"
#include "resource/save_folder.h"
#include "resource/trace.h"
#include "script/script_runner.h"
#include "script/script_state.h"
#include "script/statement.h"
#include "tests/fuzz/scratch_folder.h"

namespace {

// Every pump and every idle spends one unit of budget. Once it runs out, the pumps return false
// and quitSeen reports true, so the runner stops after a bounded number of steps even when the
// script jumps back on itself forever.
class BudgetHost final : public velmira::ScriptHost {
  public:
    // The decrement comes first, so a budget of 2000 gives 1999 pumps that return true; the 2000th
    // returns false.
    bool pumpEvents() override { return --budget > 0; }
    bool pumpAndPollInput(velmira::InputContext, velmira::IdleSleep) override {
        return --budget > 0;
    }
    // Idling spends budget too, so a script that only waits still runs down the same count.
    void idle() override { --budget; }
    bool quitSeen() const override { return budget <= 0; }
    void requestClose() override {}
    void refreshTitle() override {}
    velmira::platform::Clock& clock() override { return clock_; }
    int budget = 0;

  private:
    // Time stands at 0 and a sleep returns at once, so a wait costs no real time and only the
    // budget ends it.
    class NullClock final : public velmira::platform::Clock {
        uint32_t now() override { return 0; }
        void sleep(uint32_t) override {}
    } clock_;
};

// Answers every choice without asking anyone. A choice answers with the number of the last option
// added; begin resets the count, so a choice with no options answers 0.
class CountingChooser final : public velmira::Chooser {
  public:
    bool begin(std::string_view) override {
        count_ = 0;
        return true;
    }
    bool add(int number, std::string_view) override {
        count_ = number;
        return true;
    }
    int run() override { return count_; } // the last choice
  private:
    int count_ = 0;
};

// Checks splitStatement's promises on raw bytes. Both parts are views into the input itself. The
// keyword is shorter than kKeywordBufferSize and holds no blank, parenthesis or digit. The
// arguments never begin with a blank.
void checkSplit(std::string_view text) {
    const velmira::Statement s = velmira::splitStatement(text);
    // An empty part may point anywhere, so it passes; any other part must lie wholly within text.
    const auto inside = [&](std::string_view part) {
        return part.empty() || (part.data() >= text.data() &&
                                part.data() + part.size() <= text.data() + text.size());
    };
    if (!inside(s.keyword) || !inside(s.arguments)) std::abort();
    if (s.keyword.size() >= velmira::kKeywordBufferSize) std::abort();
    if (s.keyword.find_first_of(" \t(0123456789") != std::string_view::npos) std::abort();
    if (!s.arguments.empty() && (s.arguments[0] == ' ' || s.arguments[0] == '\t')) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Made once per process; the script folder sits under the data folder that the archive index
    // reads.
    static const std::string folder = [] {
        const std::string path = velmira::fuzz::scratchFolder("velmira-fuzz-statement");
        std::filesystem::create_directories(path + "data/script");
        return path;
    }();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkSplit(text);

    // Truncating means a shorter input leaves no tail of the previous one behind.
    std::ofstream(folder + "data/script/start.txt", std::ios::binary | std::ios::trunc) << text;
    // These are built once and shared by every input, so they outlive the runner that holds
    // references to them.
    static velmira::Trace trace;
    static velmira::ArchiveIndex archives(folder + "data/", trace);
    static velmira::SaveFolder saves(folder + "save/");
    static velmira::UserPreferences preferences;
    static BudgetHost host;
    static CountingChooser chooser;
    static velmira::MessageSink sink;
    static velmira::ReadMarks readMarks;
    static velmira::ScriptState state(trace, saves, host.clock());
    static velmira::ScriptRunner* runner = [] {
        auto* r = new velmira::ScriptRunner(host, state, archives, trace, preferences, sink,
                                            chooser, readMarks);
        velmira::ConfigStore config;
        // Defines three flags named a, b and c, so that scripts naming them reach the flag store.
        config.parse("[Define.Flag]\r\nL000=a\r\nL001=b\r\nL002=c\r\n");
        state.flags().load(config);
        return r;
    }();
    // The budget is refilled for each input; without this, quitSeen would still hold from the last
    // input and the run would end at once.
    host.budget = 2000;
    state.requestRestart();
    runner->run();
    return 0;
}
