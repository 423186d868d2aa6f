#include "app/route_state.h"

#include <cstdio>
#include <fstream>
#include <string_view>

#include "app/engine.h"
#include "platform/files.h"
#include "save/save_slots.h"
#include "script/flag_store.h"
#include "script/script_context.h"
#include "script/script_state.h"
#include "script/script_structure.h"
#include "script/statement.h"

namespace velmira {

namespace {

// The entries of a record container's bytes (resource/record_container.h), in order:
// each name with its whole value. The bytes are the engine's own, just written.
template <typename Visit> void forEachEntry(const std::vector<uint8_t>& bytes, Visit&& visit) {
    auto u32At = [&](size_t at) {
        return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
               static_cast<uint32_t>(bytes[at + 2]) << 16 |
               static_cast<uint32_t>(bytes[at + 3]) << 24;
    };
    size_t at = 0;
    while (at + 4 <= bytes.size()) {
        const uint32_t nameSize = u32At(at);
        if (at + 8 + nameSize > bytes.size()) return;
        const std::string_view name(reinterpret_cast<const char*>(bytes.data() + at + 4), nameSize);
        const uint32_t valueSize = u32At(at + 4 + nameSize);
        const size_t value = at + 8 + nameSize;
        if (value + valueSize > bytes.size()) return;
        visit(name, bytes.begin() + static_cast<ptrdiff_t>(at),
              bytes.begin() + static_cast<ptrdiff_t>(value),
              bytes.begin() + static_cast<ptrdiff_t>(value + valueSize));
        at = value + valueSize;
    }
}

// The key's bytes: the body's entries but the history and the play time (see the
// header), then the global and record flags, which the body does not hold.
std::vector<uint8_t> keyBytes(const std::vector<uint8_t>& body, const FlagStore& flags) {
    std::vector<uint8_t> key;
    forEachEntry(body, [&](std::string_view name, auto entry, auto value, auto end) {
        if (name == "Data_Log") return;
        if (name != "Data_Script") {
            key.insert(key.end(), entry, end);
            return;
        }
        const std::vector<uint8_t> script(value, end);
        forEachEntry(script, [&](std::string_view inner, auto innerEntry, auto, auto innerEnd) {
            if (inner != "PlayTime") key.insert(key.end(), innerEntry, innerEnd);
        });
    });
    for (const FlagKind kind : {FlagKind::Global, FlagKind::Record}) {
        for (int slot = 0; slot < kFlagSlots; ++slot) {
            const auto v = static_cast<uint32_t>(flags.value(kind, slot));
            for (int shift = 0; shift < 32; shift += 8)
                key.push_back(static_cast<uint8_t>(v >> shift));
        }
    }
    return key;
}

} // namespace

std::string routeStateKey(const std::vector<uint8_t>& bytes) {
    using u128 = unsigned __int128;
    const u128 prime = (u128{1} << 88) + 0x13b;
    u128 hash = (u128{0x6c62272e07bb0142ULL} << 64) | 0x62b821756295c58dULL;
    for (const uint8_t b : bytes) {
        hash ^= b;
        hash *= prime;
    }
    char text[33];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(hash >> 64),
                  static_cast<unsigned long long>(hash));
    return text;
}

bool writeRouteState(Engine& engine, const std::string& path, RouteStateWritten& written) {
    ScriptState& state = engine.scriptState();
    const ScriptState::RunningLine running = state.runningLine();
    SaveSlots* saves = engine.saves();
    if (!running.context || !saves) return false;
    ScriptContext* innermost = &state.root();
    while (innermost && innermost != running.context)
        innermost = innermost->child.get();
    if (!innermost) return false;

    // The innermost context resumes at the line that offers the choice; a SELECT sets its
    // CaseID and CaseEnable again, so what they held before is no part of the state.
    const uint32_t index = running.index;
    std::string_view line;
    const bool select = innermost->readLine(index, line) && lineKind(line) == LineKind::Statement &&
                        splitStatement(line.substr(1)).kind == StatementKind::Select;
    const uint32_t savePoint = innermost->savePoint;
    const int32_t caseId = innermost->caseId;
    const bool caseEnable = innermost->caseEnable;
    innermost->savePoint = index;
    if (select) {
        innermost->caseId = 0;
        innermost->caseEnable = false;
    }
    const std::vector<uint8_t> body = saves->buildBody();
    innermost->savePoint = savePoint;
    innermost->caseId = caseId;
    innermost->caseEnable = caseEnable;

    // The global and record flags go with the save folder.
    FlagStore& flags = state.flags();
    if (!flags.flush()) return false;
    written.key = routeStateKey(keyBytes(body, flags));
    written.place = state.runningLineName();
    // Written whole or not at all: explore resumes from these files, and one cut short by a
    // killed run must not be taken for a state.
    return platform::replaceFile(path, body);
}

bool readRouteState(const std::string& path, std::vector<uint8_t>& sections) {
    // A state is a save body, so a file larger than a save slot may be is not one.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    sections.clear();
    char chunk[65536];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        sections.insert(sections.end(), chunk, chunk + in.gcount());
        if (sections.size() > SaveSlots::kMaxFileBytes) return false;
    }
    return !sections.empty();
}

} // namespace velmira
