// A route state: the game as it stands at a choice point (a menu, a click challenge), in
// the records a save writes, so that an exploration of the routes takes each choice from
// it instead of replaying the route from the start (velmira --route-state-out and
// --route-state, which velmira-tool explore drives).
//
// The file is a save's body (the five sections, no slot header), except that the
// innermost script context resumes at the line that offers the choice (a save resumes at
// the last page), so the menu opens again as it was. The global and record flags are not
// in it: they stay in the run's save folder, which the explorer keeps with the file.
//
// Two routes that reach the same state continue alike, so the explorer explores a state
// once; the state's key says when two are the same. It holds what decides what the game
// does next: the call chain and script positions, the display mode and chapter texts,
// the sounds, the layers, the local, global and record flags. Left out:
//  - the play time and the virtual time: they decide nothing in a script (the clock only
//    ends a run at --max-ms, which the first route to reach the state decides);
//  - the history (the history): it is only shown, never read by the script;
//  - the read marks: they only change what skipping passes, and a route holds Ctrl, the
//    forced skip, which passes every page whether it was read or not;
//  - the CaseID and CaseEnable of a context standing at a SELECT: the menu sets both
//    before anything reads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmira {

class Engine;

struct RouteStateWritten {
    std::string key;   // the state's key, as 32 hex digits (a 128-bit hash of its records)
    std::string place; // the line that offers the choice, "start.txt:30" (Shift-JIS)
};

// Writes the state of a run standing at a choice point to path, the flag files first
// brought up to date in the save folder. False (nothing reliable written) when no script
// line is running or the file cannot be written.
bool writeRouteState(Engine& engine, const std::string& path, RouteStateWritten& written);

// The sections of a route state file for Engine::startFrom; false when it cannot be read.
bool readRouteState(const std::string& path, std::vector<uint8_t>& sections);

// The 128-bit FNV-1a hash of bytes, as 32 hex digits.
std::string routeStateKey(const std::vector<uint8_t>& bytes);

} // namespace velmira
