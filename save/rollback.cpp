#include "save/rollback.h"

#include "resource/engine_preferences.h"
#include "save/memory_sections.h"
#include "script/script_state.h"

namespace velmira {

Rollback::Rollback(SavedGame game, const EnginePreferences& preferences)
    : game_(game), preferences_(preferences) {}

bool Rollback::on() const {
    return preferences_.rollback;
}

size_t Rollback::bytes() const {
    size_t total = 0;
    for (const Page& p : ring_)
        total += sizeof(SoundPositions) + p.state.sections.capacity() +
                 p.choices.capacity() * sizeof(int32_t);
    return total;
}

void Rollback::scriptRestarts() {
    if (!steppedBack_) {
        endReplay();
        // A load or the title: the sound is theirs now.
        soundHeld_ = false;
    }
    steppedBack_ = false;
}

void Rollback::messageShown() {
    if (!ring_.empty()) {
        Page& page = ring_.back();
        if (soundHeld_) {
            soundHeld_ = false;
            game_.sound.resumeEnv(page.state.sound.env);
            game_.sound.resumeBgm(page.state.sound.bgm);
        } else if (!page.shown) {
            page.state.sound = game_.sound.positions();
            page.shown = true;
        }
    }
    due_ = true;
    if (!ring_.empty()) ++ring_.back().messages;
    // The page the player went back from is shown again: the lines after it never ran.
    if (replayMessages_ > 0 && --replayMessages_ == 0) endReplay();
}

void Rollback::choiceTaken(int32_t number) {
    if (!ring_.empty()) ring_.back().choices.push_back(number);
    if (replayMessages_ == 0) return;
    // Another choice than the first time: the story leaves the lines it had run.
    if (replayChoices_.empty() || replayChoices_.front() != number) {
        endReplay();
        return;
    }
    replayChoices_.pop_front();
}

void Rollback::pageEnded() {
    if (!on()) {
        // Turned off: nothing kept goes on standing for the story.
        ring_.clear();
        due_ = true;
        return;
    }
    // One state a page; a load or a step back is unwinding the script (its positions are
    // not the resume point any more).
    if (!due_ || game_.script.restartRequested()) return;
    ring_.push_back(Page{takeSections(game_), false, 0, {}});
    if (ring_.size() > kPages) ring_.pop_front();
    due_ = false;
}

bool Rollback::stepBack() {
    if (!on() || ring_.size() < 2) return false;
    // The current page came from the last state; the one before leads to the page before.
    Page& before = ring_[ring_.size() - 2];
    const Page& current = ring_.back();
    // What runs again: the messages and choices since the state applied, then those the
    // lines of an earlier step back still had to meet.
    replayMessages_ += before.messages + current.messages;
    std::deque<int32_t> choices(before.choices.begin(), before.choices.end());
    choices.insert(choices.end(), current.choices.begin(), current.choices.end());
    choices.insert(choices.end(), replayChoices_.begin(), replayChoices_.end());
    replayChoices_ = std::move(choices);
    before.messages = 0;
    before.choices.clear();
    ring_.pop_back();
    const Page& target = ring_.back();
    applySections(game_, target.state, target.shown ? SoundStart::Held : SoundStart::Now);
    soundHeld_ = target.shown;
    due_ = false;
    steppedBack_ = true;
    game_.script.flags().holdGlobals(replayMessages_ > 0);
    return true;
}

void Rollback::endReplay() {
    replayMessages_ = 0;
    replayChoices_.clear();
    game_.script.flags().holdGlobals(false);
}

} // namespace velmira
