#include "ui/self_voicing.h"

#include "platform/encoding.h"
#include "platform/speech.h"
#include "resource/trace.h"

namespace velmira {

SelfVoicing::SelfVoicing(EngineObserver& inner, platform::Speech* speech, const Trace& trace,
                         std::function<bool()> skipping)
    : inner_(inner), speech_(speech), trace_(trace), skipping_(std::move(skipping)) {}

void SelfVoicing::setOn(bool on) {
    if (!on && on_) stop();
    on_ = on;
}

bool SelfVoicing::toggle() {
    // Said either way: turning it off is confirmed by the last words the engine says.
    on_ = !on_;
    say(on_ ? "読み上げ オン" : "読み上げ オフ");
    return on_;
}

std::string SelfVoicing::pageWords(std::string_view sjisName, std::string_view sjisText) {
    // The history's text has "\n" for the line breaks, which break lines only: a sentence
    // goes on across them.
    std::string words;
    if (!sjisName.empty()) words = platform::sjisToUtf8(sjisName) + ": ";
    for (const char c : platform::sjisToUtf8(sjisText))
        if (c != '\n') words += c;
    return words;
}

std::string SelfVoicing::choiceWords(std::span<const OfferedChoice> choices) {
    // Read by their place in the menu, the numbers a player counts; a map choice by its
    // place name (its text is an icon's file name).
    std::string words;
    int32_t n = 0;
    for (const OfferedChoice& c : choices) {
        if (n > 0) words += "、";
        words += std::to_string(++n) + " ";
        words += platform::sjisToUtf8(c.place.empty() ? c.text : c.place);
        if (!c.enabled) words += "（選べません）";
    }
    return words;
}

void SelfVoicing::page(const PageEvent& event) {
    inner_.page(event);
    if (!on_) return;
    switch (event.kind) {
    case PageEvent::Kind::Shown:
        if (event.voiced || (skipping_ && skipping_()))
            stop();
        else
            say(pageWords(event.name, event.text));
        break;
    case PageEvent::Kind::Skipped:
        stop();
        break;
    default:
        // A page turned by the player goes on being read until the next one starts: the
        // player may turn pages faster than the speech, and the next page stops it.
        break;
    }
}

void SelfVoicing::choiceShown(std::span<const OfferedChoice> choices) {
    inner_.choiceShown(choices);
    if (on_ && !choices.empty()) say(choiceWords(choices));
}

void SelfVoicing::historyOpened() {
    inner_.historyOpened();
    if (on_) say("履歴");
}

void SelfVoicing::slotScreenOpened(bool saveMode) {
    inner_.slotScreenOpened(saveMode);
    if (on_) say(saveMode ? "セーブ画面" : "ロード画面");
}

void SelfVoicing::focusMoved(std::string_view wordsUtf8) {
    inner_.focusMoved(wordsUtf8);
    if (on_) say(std::string(wordsUtf8));
}

void SelfVoicing::questionAsked(std::string_view questionUtf8) {
    // The answers in the order the buttons stand, はい the default.
    if (on_) say(std::string(questionUtf8) + " はい、いいえ");
}

void SelfVoicing::say(const std::string& wordsUtf8) {
    if (speech_ && speech_->speak(wordsUtf8)) return;
    if (failureTraced_) return;
    failureTraced_ = true;
    trace_.write(speech_
                     ? "self-voicing: the speech service cannot be reached; nothing is read aloud"
                     : "self-voicing: this platform has no speech service; nothing is read aloud");
}

void SelfVoicing::stop() {
    if (speech_) speech_->stop();
}

} // namespace velmira
