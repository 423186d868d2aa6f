// The headless report's wording, written and read in one place. The headless program
// writes a line per thing a player would have seen (`saved slot 0`, `choice shown: 1 はい`,
// `challenge started`, ...) and, for a --choose run, the route block on standard output:
//
//   route [2,1]: choices used up at choice shown: 1 はい, 2 いいえ at 4100 ms
//     failed エラー（start.txt:14）: unknown command "bgmm"
//     offered 1,2
//     choice 1 はい
//     choice 2 いいえ
//     ran 1-5,7 start.txt
//     state 5f0e…c2 at start.txt:30
//
// The explorer reads that block back with parseRoute, and the tests' recording observer
// words what it hears with the same functions, so a test checks the program's wording.
// Texts handed in are Shift-JIS (as the engine reports them); every line is UTF-8.
#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/engine_observer.h"

namespace velmira::report {

// `message "text" (name)` when a page is shown (line breaks as "/"), then how it ended.
std::string page(const PageEvent& event);
// `choice shown: 1 はい, 3 いいえ`; a map choice `2 灯り at レンズ`, one that cannot be taken
// with ` (disabled)`; `choice shown: none` when every line was hidden.
std::string choiceShown(std::span<const OfferedChoice> choices);
// One choice as a route names it: `2 灯り at レンズ`.
std::string choiceText(const OfferedChoice& choice);
// `choice 3 chosen`, or `choice left` for 0.
std::string choiceClosed(int32_t number);
std::string rootScriptEnded();
// `saved slot 0` / `could not save slot 0`, and the same for loads.
std::string saved(int32_t slot, bool ok);
std::string loaded(int32_t slot, bool ok);
std::string historyOpened();
// `voice replayed keeper\ro_003.ogg`, with ` (silent)` when nothing could sound.
std::string voiceReplayed(std::string_view voice, bool played);
std::string slotScreenOpened(bool saveMode);
std::string slotProtected(int32_t slot, bool on);
std::string slotDeleted(int32_t slot);
// `slot 5 memo "灯台にて"`
std::string memoWritten(int32_t slot, std::string_view memo);
std::string screenClosed();
std::string challenge(ChallengeEvent event);
// `run ended: quit, shutdown ran`
std::string runEnded(std::string_view ending, bool shutdownRan);

// How a --choose route ended, as its route line says it.
inline constexpr std::string_view kRouteQuit = "quit";
inline constexpr std::string_view kRouteCut = "cut at --max-ms";
inline constexpr std::string_view kRouteRootEnded = "the root script ended";
// `choices used up at choice shown: ...`: the list ran out at a menu (or a challenge).
std::string ranOutEnding(std::string_view shown);
bool routeRanOut(std::string_view ending);
// `choice 4 not offered at choice shown: ...`
std::string notOfferedEnding(int32_t wanted, std::string_view shown);
// The offer a route's challenge makes, as it is shown and as its two choices read.
inline constexpr std::string_view kChallengeOffer =
    "challenge: 1 click the clock, 2 let the time run out";
inline constexpr std::string_view kChallengeClick = "1 click the clock";
inline constexpr std::string_view kChallengeWait = "2 let the time run out";

// A trace line (UTF-8) that names a script line where something failed: the line itself
// failed (`エラー（start.txt:14）: unknown command "bgmm"`), or something beneath it did while
// the line went on (`start.txt:7: 変数『寄道』は定義されていません（計算式『寄道 + 1』）`, a
// menu that cannot be clicked, a picture the decoder refuses). Lines without a place (what
// the engine tells of itself) are not.
bool isErrorLine(std::string_view trace);

// What a --choose run reports on standard output.
struct Route {
    std::vector<int32_t> taken;            // the choices taken
    std::string ending;                    // how it ended (see above)
    uint64_t ms = 0;                       // virtual time at its end
    std::vector<std::string> failed;       // the failing lines' trace texts
    std::vector<int32_t> offered;          // the choices at the menu where the list ran out
    std::vector<std::string> offeredTexts; // the same as "number text"
    // The lines run per script (UTF-8 name, 0-based lines), in the order written.
    std::vector<std::pair<std::string, std::set<uint32_t>>> ran;
    // With --route-state-out, where the list ran out: the state's key and the line that
    // offered the choices (app/route_state.h); empty otherwise.
    std::string state;
    std::string statePlace;
};
// The route block, every line ending in "\n".
std::string formatRoute(const Route& route);
// Reads a route block out of a run's standard output: false when it holds no route line
// (the run could not be made or ended otherwise). Lines it does not know are passed over.
bool parseRoute(std::string_view out, Route& route);

} // namespace velmira::report
