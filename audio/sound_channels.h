// The four sound channels: effects (SE), voices, ambient sound (ENV) and music (BGM), each
// holding at most one sound; starting a new one stops the previous one.
//
//   channel  folder   buffer                        plays
//   SE       "se"     static, decoded whole          once
//   voice    "voice"  static, decoded whole          once
//   ENV      "env"    static, decoded whole          looping
//   BGM      "bgm"    streaming (audio/music_stream) looping unless asked not to
//
// A static sound played again is filled from the PCM StaticSoundCache kept of it, not
// decoded again.
//
// Each channel is switched on or off and given a volume 0-100 from the preferences. The
// ambient and music names are what plays or should play: they survive the channel being
// switched off, so that switching it on again resumes the sound, and they are what a save
// records. The voice folder is the folder prefix of voice files, set by the script.
//
// Failures are silent: without a sound device, or when a file is missing or does not
// decode, a play answers false and nothing sounds; ENV and BGM still remember the name
// the script asked for. A file that opens but cannot be played (see SoundRefusal) also
// leaves a line on the trace (audio/sound_refusal_trace.h).
//
// Main thread only; the music's streaming thread is MusicStream's own. The SoundDevice
// must outlive this object (the buffers belong to it).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "audio/music_stream.h"
#include "audio/sound_device.h"
#include "audio/sound_refusal_trace.h"
#include "audio/static_sound_cache.h"
#include "platform/clock.h"
#include "platform/threads.h"

namespace velmira {

class ArchiveIndex;
class RecordContainer;
struct UserPreferences;

enum class SoundChannel : uint8_t { Se, Voice, Env, Bgm };

// Whether stopping the ambient sound or the music forgets its name.
enum class KeepName : bool { No, Yes };

// What a save keeps of the sound (SoundChannels::record).
struct SoundState {
    std::string nameEnv; // the ambient sound's name, empty for none
    std::string nameBgm; // the music's name, empty for none
    std::string pathVo;  // the voice folder
    bool loopBgm = true; // the music loops
    friend bool operator==(const SoundState&, const SoundState&) = default;
};

// Where the ambient sound and the music are in their files, in sample frames (-1: nothing
// plays). Never saved: a save keeps the names only, and a load starts both from their
// beginning; the engine keeps these in memory beside the sections it takes for going back
// (save/memory_sections.h), so that the sound goes on where it was.
struct SoundPositions {
    int64_t env = -1; // the frame of the ambient sound's buffer mixed next
    int64_t bgm = -1; // MusicStream::position()
    friend bool operator==(const SoundPositions&, const SoundPositions&) = default;
};

// Decodes what `decoder` has open, whole, into a new static buffer of the device. The
// PCM goes straight into the buffer's own memory, piece by piece until the stream ends;
// the rest of the buffer is the silence it was made with, never written, so a file that
// claims a length it does not hold costs only what it holds. streamBytes, when given, is
// set to the bytes from the buffer's start that the stream filled. Null, with why set,
// when the device refuses the sound or has no memory. The channels go through
// StaticSoundCache, which keeps a copy of what it decoded to fill the buffer of the same
// sound played again.
std::unique_ptr<SoundBuffer> decodeStaticSound(SoundDevice& device, OggDecoder& decoder,
                                               SoundRefusal& why, uint32_t* streamBytes = nullptr);

class SoundChannels {
  public:
    // device null or unavailable: every play fails silently.
    SoundChannels(SoundDevice* device, const ArchiveIndex& archives,
                  const UserPreferences& preferences, platform::Clock& clock,
                  platform::Threads& threads);
    ~SoundChannels(); // shutdown()
    SoundChannels(const SoundChannels&) = delete;
    SoundChannels& operator=(const SoundChannels&) = delete;

    bool available() const;

    // Set channel for voice, SE, ENV and BGM from the preferences: at start-up and after
    // the configuration dialog.
    void applyPreferences();
    // Stores on and volume (0-100). Off stops the channel (ENV and BGM keep their names);
    // on resumes ENV and BGM. A loaded buffer takes the new volume at once; a music fade
    // is re-evaluated from it.
    void setChannel(SoundChannel channel, bool on, int32_t volume);
    bool channelOn(SoundChannel channel) const;
    int32_t channelVolume(SoundChannel channel) const;

    // Plays "se"\name once, cutting the effect before it. True without playing while the
    // channel is off.
    bool playSe(std::string_view name);
    // Plays "voice"\path once (path: the voice folder, "\" and the name).
    bool playVoice(std::string_view path);
    // Loops "env"\name. The name already playing (any case) goes on undisturbed; another
    // one replaces it; an empty name stops the ambient sound and forgets it (true).
    bool playEnv(std::string_view name);
    // Streams "bgm"\name. An empty name fails and changes nothing; the music already
    // playing (any case) goes on undisturbed; another one is remembered with its loop
    // flag and started when the channel is on.
    bool playBgm(std::string_view name, bool loop);
    // Fades the music out over up to 10 s and forgets its name, so that neither a save
    // nor switching the channel on again brings it back.
    void fadeBgm();

    void stopSe();
    void stopVoice();
    void stopEnv(KeepName keep);
    void stopBgm(KeepName keep);
    // Plays the remembered sound again unless it still plays; with no name remembered,
    // stops the channel.
    // from: a sample frame of positions() to start at instead of the beginning (an
    // ambient position past its sound's end starts it from the beginning, a music position
    // past its end is its end); a sound still playing goes on undisturbed.
    void resumeEnv(int64_t from = 0);
    void resumeBgm(int64_t from = 0);
    // Takes back the ambient and music names (and the music's loop flag) of `state`, as
    // they were before something else played on those channels (the settings dialog's
    // sound test): a channel that plays another sound is stopped. Nothing is resumed;
    // applyPreferences or resumeEnv/resumeBgm do that.
    void restoreNames(const SoundState& state);

    bool voicePlaying() const;
    bool envPlaying() const;
    // False while the music fades.
    bool bgmPlaying() const;
    // The channel's buffer, null when it holds none (for inspection: the volume, the
    // cursors, what the music ring holds).
    SoundBuffer* buffer(SoundChannel channel);
    // The PCM of the effects, voices and ambient sounds played lately.
    const StaticSoundCache& staticSounds() const { return decoded_; }

    // Stops and releases the effect and the voice: the main loop calls this every turn,
    // so that finished sounds do not hold their buffers.
    void releaseEffectsAndVoice();
    // Stops all four channels (forgetting the names) and closes the music decoder.
    void shutdown();

    // The save's sound state, as record() writes it.
    SoundState soundState() const;
    // A save's section "Data_Sound", written and read by this routine: the texts
    // "NameENV", "NameBGM", "PathVO" and the byte "LoopBGM" (any value but 0 loops).
    // Reading first stops voice, SE, music and ambient sound (forgetting their names),
    // takes the stored state, then resumes the ambient sound and the music (unless
    // holdNextRead asked otherwise); effects and voices are not brought back.
    void record(RecordContainer& section);
    // Where the ambient sound and the music are now.
    SoundPositions positions() const;
    // The next record() that reads takes the names but leaves the ambient sound and the
    // music stopped (once), for the caller to start them where they were with
    // resumeEnv/resumeBgm.
    void holdNextRead() { holdNextRead_ = true; }

    const std::string& nameEnv() const { return nameEnv_; }
    const std::string& nameBgm() const { return nameBgm_; }
    const std::string& pathVo() const { return pathVo_; }
    void setPathVo(std::string path) { pathVo_ = std::move(path); }
    bool loopBgm() const { return loopBgm_; }

  private:
    struct StaticChannel {
        StaticChannel(const char* folder, const Trace& trace, platform::Clock& clock);
        const char* folder;
        bool on = true;
        int32_t volume = 50;
        std::unique_ptr<SoundBuffer> buffer;
        SoundRefusalTrace refusals;
    };

    // SE, voice and ENV; null for BGM, which is the music stream's.
    const StaticChannel* staticChannel(SoundChannel channel) const;
    StaticChannel* staticChannel(SoundChannel channel) {
        return const_cast<StaticChannel*>(std::as_const(*this).staticChannel(channel));
    }
    bool playStatic(StaticChannel& channel, std::string_view name, bool looping, int64_t from = 0);
    static void stopStatic(StaticChannel& channel);
    static bool isPlaying(const StaticChannel& channel);

    SoundDevice* device_;
    StaticSoundCache decoded_;
    const ArchiveIndex& archives_;
    const UserPreferences& preferences_;
    StaticChannel se_;
    StaticChannel voice_;
    StaticChannel env_;
    bool bgmOn_ = true;
    MusicStream music_;
    std::string nameEnv_;
    std::string nameBgm_;
    std::string pathVo_;
    bool loopBgm_ = true;
    bool holdNextRead_ = false;
};

} // namespace velmira
