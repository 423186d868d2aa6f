// Self-voicing: the game read aloud through the system's speech service, for players who
// cannot see it. It stands between the engine's screens and the engine's observer, passing
// every event on and reading out those a player needs to hear:
// - a page as it appears: the speaker's name, then the text as the history keeps it (the
//   markup gone, ruby as its base text only, line breaks joined), "老人: 潮の匂いが…";
// - a voiced page: nothing - its voice reads it, and speech over it would hide it; what
//   was still being said of the page before stops;
// - a choice menu as it opens: the choices with their numbers, "1 右、2 左";
// - the engine's screens as they open ("履歴", "セーブ画面", "ロード画面"), and the item
//   keyboard navigation moves to on them (focusMoved);
// - the questions (quitting, back to the title) as they are asked, with their answers
//   ("終了しますか？ はい、いいえ"), through VoicedDialogs;
// - skipping: nothing is read while pages pass, and what was being said stops.
// Each new text stops what was being said, as the speech service does. Turning self-voicing
// on or off is itself said ("読み上げ オン" / "読み上げ オフ"): the player who pressed the
// key without seeing the screen learns what it did. Where the platform has no speech
// service, or the service cannot be reached, the game goes on as before and the trace says
// so once.
#pragma once

#include <functional>
#include <string>

#include "platform/dialogs.h"
#include "ui/engine_observer.h"

namespace velmira {

namespace platform {
class Speech;
}
class Trace;

class SelfVoicing final : public EngineObserver {
  public:
    // inner: the engine's observer, told of everything first; speech: null where the
    // platform has none; skipping: whether pages pass now (Ctrl held, skip mode).
    SelfVoicing(EngineObserver& inner, platform::Speech* speech, const Trace& trace,
                std::function<bool()> skipping);

    bool on() const { return on_; }
    // Sets it without a word (the player's preference at start-up).
    void setOn(bool on);
    // The player's key: turns it over and says so. Returns the new state.
    bool toggle();
    // Says what another of the engine's own keys did (UTF-8), while self-voicing is on.
    void announce(const std::string& wordsUtf8) { say(wordsUtf8); }

    // EngineObserver: passed on to inner, and read out where the player needs it.
    void lineRun(std::string_view name, uint32_t line) override { inner_.lineRun(name, line); }
    void saved(int32_t slot, bool ok) override { inner_.saved(slot, ok); }
    void loaded(int32_t slot, bool ok) override { inner_.loaded(slot, ok); }
    void page(const PageEvent& event) override;
    void choiceShown(std::span<const OfferedChoice> choices) override;
    void choiceChosen(int32_t number) override { inner_.choiceChosen(number); }
    void historyOpened() override;
    void voiceReplayed(std::string_view voice, bool played) override {
        inner_.voiceReplayed(voice, played);
    }
    void slotScreenOpened(bool saveMode) override;
    void slotProtected(int32_t slot, bool on) override { inner_.slotProtected(slot, on); }
    void slotDeleted(int32_t slot) override { inner_.slotDeleted(slot); }
    void memoWritten(int32_t slot, std::string_view memo) override {
        inner_.memoWritten(slot, memo);
    }
    void screenClosed() override { inner_.screenClosed(); }
    void rootScriptEnded() override { inner_.rootScriptEnded(); }
    void challenge(ChallengeEvent event) override { inner_.challenge(event); }
    void focusMoved(std::string_view wordsUtf8) override;
    // A yes-or-no question is asked (UTF-8).
    void questionAsked(std::string_view questionUtf8);

    // The words read for a page (name and text in Shift-JIS, as PageEvent has them), and
    // for a choice menu: UTF-8.
    static std::string pageWords(std::string_view sjisName, std::string_view sjisText);
    static std::string choiceWords(std::span<const OfferedChoice> choices);

  private:
    // Says words when self-voicing is on; the first failure goes to the trace.
    void say(const std::string& wordsUtf8);
    void stop();

    EngineObserver& inner_;
    platform::Speech* speech_;
    const Trace& trace_;
    std::function<bool()> skipping_;
    bool on_ = false;
    bool failureTraced_ = false;
};

// The platform's questions, read aloud as they are asked: the main window asks through it.
class VoicedDialogs final : public platform::Dialogs {
  public:
    VoicedDialogs(platform::Dialogs& inner, SelfVoicing& voicing)
        : inner_(inner), voicing_(voicing) {}
    bool askYesNo(std::string_view caption, std::string_view text) override {
        voicing_.questionAsked(text);
        return inner_.askYesNo(caption, text);
    }

  private:
    platform::Dialogs& inner_;
    SelfVoicing& voicing_;
};

} // namespace velmira
