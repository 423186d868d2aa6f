// The script commands of the sound - bgm, env, se and voice - the page display's view of
// the voice channel (whether the voice still plays, for auto mode; stopping it at a page
// turn) and the history's (playing an entry's voice again).
//
// Voices belong to characters; a game names the codes of its female characters in its
// configuration, group "Define", section "Voice": Female=ak,mi,yu (at most seven
// two-letter codes). A voice file whose name starts with one of them (any case) is played
// when the player's "female voices" preference is on, every other voice when "male
// voices" is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/event_pump.h"
#include "audio/sound_channels.h"
#include "script/command_table.h"
#include "ui/history_screen.h"
#include "ui/message_display.h"

namespace velmira {

class History;
class ConfigStore;
class FlagStore;
struct UserPreferences;

class SoundCommands final : public VoiceChannel, public VoiceReplay {
  public:
    static constexpr size_t kMaxVoiceCodes = 7;

    SoundCommands(SoundChannels& channels, EventPump& pump, History& history, FlagStore& flags,
                  const UserPreferences& preferences);

    // The female voice codes from the configuration (replacing the last ones).
    void loadVoiceCodes(const ConfigStore& config);
    void bind(CommandTable& commands);

    bool bgm(const TokenList& arguments);
    bool voice(const TokenList& arguments);
    bool isFemaleVoice(std::string_view name) const;

    // VoiceChannel
    bool voicePlaying() override { return channels_.voicePlaying(); }
    void stopVoice() override { channels_.stopVoice(); }

    // VoiceReplay: the voice as the history keeps it, whatever the voice preferences say
    // now (they chose when the line was spoken).
    bool replayVoice(std::string_view path) override { return channels_.playVoice(path); }

  private:
    SoundChannels& channels_;
    EventPump& pump_;
    History& history_;
    FlagStore& flags_;
    const UserPreferences& preferences_;
    std::vector<std::string> femaleCodes_; // at most kMaxVoiceCodes, two bytes each
};

} // namespace velmira
