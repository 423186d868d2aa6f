// What the player is told after a quick save, a quick load, and any save or load that
// failed: a short notice over the frame (ui/notices.h). A save made on the save screen
// needs none when it works: the slot shows it.
//
//   クイックセーブしました                    a quick save was written
//   クイックロードしました                    the quick save was loaded
//   セーブできませんでした：空き容量がありません   a save failed, and why
//   ロードできませんでした：セーブデータがありません a load failed, and why
#pragma once

#include <cstdint>
#include <string>

#include "save/save_slots.h"

namespace velmira {

// What was done to a slot.
enum class SlotAction : uint8_t { QuickSave, QuickLoad, Save, Load };

// The notice in Shift-JIS after the action ended so: a quick save's or quick load's word,
// nothing for a save or load on the screens that worked, and for any that failed what
// failed and, after "：", why.
std::string saveNoticeText(SlotAction action, SlotResult result);

} // namespace velmira
