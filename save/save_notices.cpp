/*
 * Builds the text a save or load tells the player, from one fixed table of Shift-JIS strings. A
 * success gives a message only for the quick actions. A failure joins the load or save failure
 * text, a separator and the reason chosen by the result's problem, which indexes the why array by
 * its enum value.
 */
#include "save/save_notices.h"

namespace velmira {
namespace {

// Every text a save or a load tells the player, in Shift-JIS.
struct NoticeTexts {
    // Members of a constexpr struct, so the whole table is a compile-time constant.
    const char* quickSaved = "\x83\x4e\x83\x43\x83\x62\x83\x4e\x83\x5a\x81\x5b\x83\x75\x82\xb5"
                             "\x82\xdc\x82\xb5\x82\xbd"; // クイックセーブしました
    const char* quickLoaded = "\x83\x4e\x83\x43\x83\x62\x83\x4e\x83\x8d\x81\x5b\x83\x68\x82\xb5"
                              "\x82\xdc\x82\xb5\x82\xbd"; // クイックロードしました
    const char* saveFailed = "\x83\x5a\x81\x5b\x83\x75\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1"
                             "\x82\xc5\x82\xb5\x82\xbd"; // セーブできませんでした
    const char* loadFailed = "\x83\x8d\x81\x5b\x83\x68\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1"
                             "\x82\xc5\x82\xb5\x82\xbd"; // ロードできませんでした
    const char* because = "\x81\x46";                    // ：
    // Why, by SlotProblem (None, which no failure has, says nothing).
    const char*
        why
            [9] =
                {
                    "",
                    "\x8b\xf3\x82\xab\x97\x65\x97\xca\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82"
                    "\xf1", // 空き容量がありません
                    "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xcc\x91\xe5\x82\xab\x82\xb3\x82\xaa\x8f"
                    "\xe3\x8c\xc0"
                    "\x82\xf0\x92\xb4\x82\xa6\x82\xdc\x82\xb7", // ファイルの大きさが上限を超えます
                    "\x95\xdb\x91\xb6\x90\xe6\x82\xaa\x93\xc7\x82\xdd\x8e\xe6\x82\xe8\x90\xea\x97"
                    "\x70\x82\xc5"
                    "\x82\xb7", // 保存先が読み取り専用です
                    "\x95\xdb\x91\xb6\x90\xe6\x82\xf0\x8e\x67\x82\xa4\x8c\xa0\x8c\xc0\x82\xaa\x82"
                    "\xa0\x82\xe8"
                    "\x82\xdc\x82\xb9\x82\xf1", // 保存先を使う権限がありません
                    "\x95\xdb\x91\xb6\x90\xe6\x82\xcc\x83\x74\x83\x48\x83\x8b\x83\x5f\x82\xaa\x82"
                    "\xa0\x82\xe8"
                    "\x82\xdc\x82\xb9\x82\xf1", // 保存先のフォルダがありません
                    "\x83\x5a\x81\x5b\x83\x75\x83\x66\x81\x5b\x83\x5e\x82\xaa\x82\xa0\x82\xe8\x82"
                    "\xdc\x82\xb9"
                    "\x82\xf1", // セーブデータがありません
                    "\x83\x5a\x81\x5b\x83\x75\x83\x66\x81\x5b\x83\x5e\x82\xaa\x89\xf3\x82\xea\x82"
                    "\xc4\x82\xa2"
                    "\x82\xdc\x82\xb7", // セーブデータが壊れています
                    "\x83\x66\x83\x42\x83\x58\x83\x4e\x82\xcc\x93\xc7\x82\xdd\x8f\x91\x82\xab\x82"
                    "\xc9\x8e\xb8"
                    "\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd", // ディスクの読み書きに失敗しました
    };
};
// A constant in an unnamed namespace, visible only to this translation unit.
constexpr NoticeTexts kTexts;
// Ties the array length to the enum: growing the table without moving Failed, or moving Failed
// without growing the table, stops the build, so each value from 0 through Failed has a text.
static_assert(sizeof kTexts.why / sizeof *kTexts.why == size_t(SlotProblem::Failed) + 1,
              "one reason for every problem");

} // namespace

std::string saveNoticeText(SlotAction action, SlotResult result) {
    // Every action other than QuickLoad and Load takes the save failure text.
    const bool loading = action == SlotAction::QuickLoad || action == SlotAction::Load;
    // A successful Save or Load returns an empty string: no notice for them.
    if (result) {
        if (action == SlotAction::QuickSave) return kTexts.quickSaved;
        if (action == SlotAction::QuickLoad) return kTexts.quickLoaded;
        return {};
    }
    // The problem's value indexes why, staying inside the table while it is no greater than
    // Failed. None gives an empty reason, so the text then ends at the separator; a failed
    // QuickLoad whose problem has value 6 gives the load failure text, the separator and why[6].
    return std::string(loading ? kTexts.loadFailed : kTexts.saveFailed) + kTexts.because +
           kTexts.why[size_t(result.problem)];
}

} // namespace velmira
