/*
 * Converts the player's preferences to and from their fixed 336-byte record and keeps that record
 * in the save folder. Each named value goes through kPreferenceFields: its entry gives the offset,
 * whether it takes four little-endian bytes or one, and how the number is put back into the
 * member's own type. The input assignments travel as one raw block of action bytes at
 * kButtonActionsOffset. load always applies the defaults first, so a missing or short file leaves
 * them in place.
 */
#include "resource/preferences.h"

#include "resource/action_codes.h"
#include "resource/byte_order.h"
#include "resource/save_folder.h"

#include <algorithm>

namespace velmira {
namespace {

using Record = std::array<uint8_t, kPreferencesSize>;

void putI32(Record& r, size_t at, int32_t value) {
    writeLe32(r.data() + at, static_cast<uint32_t>(value));
}

int32_t getI32(const Record& r, size_t at) {
    return static_cast<int32_t>(readLe32(r.data() + at));
}

} // namespace

void UserPreferences::setDefaults() {
    for (const PreferenceField& field : kPreferenceFields)
        field.set(*this, field.defaultValue);
    buttonActions.fill(kActionNone); // F1-F12 and pad buttons 3-8
    buttonActions[kInputRightButton] = kActionMenu;
    buttonActions[kInputMiddleButton] = kActionConfig;
    buttonActions[kInputWheelUp] = kActionHistory;
    buttonActions[kInputWheelDown] = kActionAdvance;
    buttonActions[kInputSpace] = kActionOk;
    // kInputPad1 + 1 is index 18, the second pad button; every index not set here keeps
    // kActionNone.
    buttonActions[kInputPad1] = kActionOk;
    buttonActions[kInputPad1 + 1] = kActionCancel;
}

std::array<uint8_t, kPreferencesSize> UserPreferences::toBytes() const {
    Record r{}; // reserved bytes stay 0
    for (const PreferenceField& field : kPreferenceFields) {
        const int32_t value = field.get(*this);
        // A byte or flag keeps only the low 8 bits of the value; a bool member reads as 0 or 1.
        if (field.size() == 4)
            putI32(r, field.offset, value);
        else
            r[field.offset] = static_cast<uint8_t>(value);
    }
    std::copy(buttonActions.begin(), buttonActions.end(), r.begin() + kButtonActionsOffset);
    return r;
}

void UserPreferences::fromBytes(const std::array<uint8_t, kPreferencesSize>& r) {
    for (const PreferenceField& field : kPreferenceFields)
        field.set(*this, field.size() == 4 ? getI32(r, field.offset) : r[field.offset]);
    std::copy(r.begin() + kButtonActionsOffset,
              r.begin() + kButtonActionsOffset + kButtonActionCount, buttonActions.begin());
}

void UserPreferences::load(const SaveFolder& folder) {
    setDefaults();
    std::vector<uint8_t> bytes;
    // A file shorter than one record (cut off, or not ours) is ignored as a whole: every
    // preference keeps its default rather than taking a half-read record.
    if (!folder.read(kPreferencesFile, bytes, kPreferencesSize) || bytes.size() < kPreferencesSize)
        return;
    Record r;
    // Exactly one record is taken; read was capped at kPreferencesSize, so no more is held.
    std::copy(bytes.begin(), bytes.begin() + kPreferencesSize, r.begin());
    fromBytes(r);
}

bool UserPreferences::save(const SaveFolder& folder) const {
    const Record r = toBytes();
    // The folder scrambles the bytes; the result is whatever its write reports.
    return folder.write(kPreferencesFile, std::vector<uint8_t>(r.begin(), r.end()));
}

} // namespace velmira
