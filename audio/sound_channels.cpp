/*
 * Routes each channel's sounds to its player: SE, voice and ENV open an Ogg file with a local
 * OggDecoder and get a static device buffer from the StaticSoundCache, while BGM goes to
 * MusicStream. The ENV and BGM names are kept apart from what plays, so switching a channel off
 * and on, restoreNames and a save's record() can start the same sound again. setChannel stores the
 * volume before it stops or resumes, and record() stops all four channels before it reads so that
 * resuming starts from the loaded names.
 */
#include "audio/sound_channels.h"

#include <algorithm>

#include "audio/ogg_decoder.h"
#include "resource/archive.h"
#include "resource/preferences.h"
#include "resource/record_container.h"
#include "resource/sjis.h"

namespace velmira {
namespace {

// Decoded in pieces of this many bytes (whole frames of one or two channels), so that
// decoding stops where the stream ends and only the last piece is cleared past it.
constexpr uint32_t kDecodePieceBytes = 64 * 1024;

} // namespace

// Gets the frame count, bounds it with bufferRefusal, then decodes into the locked buffer piece by
// piece. For example, 44100 stereo frames at 4 bytes each make 176400 bytes, decoded as pieces of
// 65536, 65536 and 45328. The first decode that answers false ends the loop over both regions.
std::unique_ptr<SoundBuffer> decodeStaticSound(SoundDevice& device, OggDecoder& decoder,
                                               SoundRefusal& why, uint32_t* streamBytes) {
    const PcmFormat format{decoder.channels(), decoder.rate()};
    // The frame count comes from the file's last page and may be anything; it is bounded
    // before the buffer is made.
    const int64_t frames = decoder.totalFrames();
    // A count of 0 is refused here as NoSamples, so no empty buffer is made.
    why = bufferRefusal(format, static_cast<uint64_t>(frames));
    if (why != SoundRefusal::None) return nullptr;
    // This cannot overflow: bufferRefusal has just capped frames at SoundBuffer::kMaxBytes /
    // blockAlign.
    const uint32_t bytes =
        static_cast<uint32_t>(frames) * static_cast<uint32_t>(format.blockAlign());
    std::unique_ptr<SoundBuffer> buffer = device.createBuffer(format, bytes, BufferKind::Static);
    SoundBuffer::Region first, second;
    // Locking from offset 0 over the whole size leaves the second region empty, so the second pass
    // of the loop below does nothing.
    if (!buffer || !buffer->lock(0, buffer->size(), first, second)) {
        why = SoundRefusal::NoMemory;
        return nullptr;
    }
    // A new buffer is not playing, so the regions are its own silent samples.
    bool more = true;
    uint32_t filled = 0;
    for (const SoundBuffer::Region& region : {first, second}) {
        for (uint32_t done = 0; more && done < region.bytes; done += kDecodePieceBytes) {
            const uint32_t piece = std::min(kDecodePieceBytes, region.bytes - done);
            OggDecoder::Span span;
            more = decoder.decode(region.data + done, piece, &span);
            // A short piece adds only the frames the stream gave. For example, span.filled = 100
            // stereo frames adds 400 bytes, not the piece's size, so streamBytes stops where the
            // PCM stops.
            filled += more ? piece
                           : static_cast<uint32_t>(span.filled) *
                                 static_cast<uint32_t>(format.blockAlign());
        }
    }
    buffer->unlock();
    if (streamBytes) *streamBytes = filled;
    return buffer;
}

SoundChannels::StaticChannel::StaticChannel(const char* folder, const Trace& trace,
                                            platform::Clock& clock)
    : folder(folder), refusals(trace, clock) {}

SoundChannels::SoundChannels(SoundDevice* device, const ArchiveIndex& archives,
                             const UserPreferences& preferences, platform::Clock& clock,
                             platform::Threads& threads)
    : device_(device), archives_(archives), preferences_(preferences),
      se_("se", archives.trace(), clock), voice_("voice", archives.trace(), clock),
      env_("env", archives.trace(), clock), music_(device, archives, clock, threads) {}

SoundChannels::~SoundChannels() {
    shutdown();
}

bool SoundChannels::available() const {
    return device_ && device_->available();
}

void SoundChannels::applyPreferences() {
    const UserPreferences& p = preferences_;
    setChannel(SoundChannel::Voice, p.voiceOn, p.voiceVolume);
    setChannel(SoundChannel::Se, p.seOn, p.seVolume);
    setChannel(SoundChannel::Env, p.envOn, p.envVolume);
    setChannel(SoundChannel::Bgm, p.bgmOn, p.bgmVolume);
}

const SoundChannels::StaticChannel* SoundChannels::staticChannel(SoundChannel channel) const {
    switch (channel) {
    case SoundChannel::Se:
        return &se_;
    case SoundChannel::Voice:
        return &voice_;
    case SoundChannel::Env:
        return &env_;
    case SoundChannel::Bgm:
        break;
    }
    return nullptr;
}

void SoundChannels::setChannel(SoundChannel channel, bool on, int32_t volume) {
    // The volume first: what plays takes it at once, a sound resumed below starts at it,
    // and the music re-evaluates a running fade with it.
    StaticChannel* c = staticChannel(channel);
    if (c) {
        c->on = on;
        c->volume = volume;
        // The channel's volume 0-100 becomes an attenuation in hundredths of a dB; volume 0 maps
        // to silence.
        if (c->buffer) c->buffer->setVolume(volumeToAttenuation(volume));
    } else {
        bgmOn_ = on;
        music_.setVolume(volume);
    }
    // ENV and BGM keep their names when switched off and restart when switched on. SE and voice
    // are only stopped, because a one-shot sound is not brought back.
    if (channel == SoundChannel::Env) {
        if (on)
            resumeEnv();
        else
            stopEnv(KeepName::Yes);
    } else if (channel == SoundChannel::Bgm) {
        if (on)
            resumeBgm();
        else
            stopBgm(KeepName::Yes);
    } else if (!on) {
        stopStatic(*c);
    }
}

bool SoundChannels::channelOn(SoundChannel channel) const {
    const StaticChannel* c = staticChannel(channel);
    return c ? c->on : bgmOn_;
}

int32_t SoundChannels::channelVolume(SoundChannel channel) const {
    const StaticChannel* c = staticChannel(channel);
    return c ? c->volume : music_.volume();
}

bool SoundChannels::playStatic(StaticChannel& channel, std::string_view name, bool looping,
                               int64_t from) {
    // The old buffer is dropped first, so any failure below leaves the channel silent and holding
    // nothing.
    channel.buffer.reset();
    if (!available()) return false;
    OggDecoder decoder(archives_);
    if (!decoder.open(channel.folder, name)) {
        // No format or frame count is passed here, because the decoder did not open the file.
        channel.refusals.refused(channel.folder, name, decoder.refusal(), {}, 0);
        return false;
    }
    SoundRefusal why = SoundRefusal::None;
    channel.buffer = decoded_.buffer(*device_, decoder, why);
    if (!channel.buffer) {
        channel.refusals.refused(channel.folder, name, why, {decoder.channels(), decoder.rate()},
                                 decoder.totalFrames());
        return false;
    }
    channel.buffer->setVolume(volumeToAttenuation(channel.volume));
    // Converts the start frame to a byte offset: frame 1000 of a stereo 16-bit sound is byte 4000.
    // An offset at or past the buffer's end is ignored, so such a sound starts from the beginning.
    const int64_t offset = from * channel.buffer->format().blockAlign();
    if (from > 0 && offset < channel.buffer->size())
        channel.buffer->setCurrentPosition(static_cast<uint32_t>(offset));
    return channel.buffer->play(looping);
}

void SoundChannels::stopStatic(StaticChannel& channel) {
    if (!channel.buffer) return;
    channel.buffer->stop();
    channel.buffer.reset();
}

bool SoundChannels::isPlaying(const StaticChannel& channel) {
    return channel.buffer && channel.buffer->playing();
}

bool SoundChannels::playSe(std::string_view name) {
    stopSe();
    if (!se_.on) return true;
    return playStatic(se_, name, false);
}

bool SoundChannels::playVoice(std::string_view path) {
    stopVoice();
    if (!voice_.on) return true;
    return playStatic(voice_, path, false);
}

bool SoundChannels::playEnv(std::string_view name) {
    // The same name in any case that still plays is left alone. A name that is remembered but
    // silent, such as after the channel was switched off, is started again.
    if (sjis::equalsIgnoringCase(name, nameEnv_) && isPlaying(env_)) return true;
    stopEnv(KeepName::No);
    // The name is stored before the on check, so that a channel switched on later can resume it.
    nameEnv_ = name;
    // An empty name asks for silence, which it now is.
    if (!env_.on || name.empty()) return true;
    return playStatic(env_, name, true);
}

bool SoundChannels::playBgm(std::string_view name, bool loop) {
    if (name.empty()) return false;
    // The name check comes after the empty check, so an empty name never matches and never clears
    // the remembered music.
    if (sjis::equalsIgnoringCase(name, nameBgm_) && music_.playing()) return true;
    stopBgm(KeepName::No);
    nameBgm_ = name;
    loopBgm_ = loop;
    if (!bgmOn_) return true;
    return music_.start(name, loop);
}

void SoundChannels::fadeBgm() {
    music_.startFade();
    // The music keeps fading out on its own; only the name is dropped, so nothing brings it back.
    nameBgm_.clear();
}

void SoundChannels::stopSe() {
    stopStatic(se_);
}

void SoundChannels::stopVoice() {
    stopStatic(voice_);
}

void SoundChannels::stopEnv(KeepName keep) {
    stopStatic(env_);
    if (keep == KeepName::No) nameEnv_.clear();
}

void SoundChannels::stopBgm(KeepName keep) {
    music_.stop();
    if (keep == KeepName::No) nameBgm_.clear();
}

void SoundChannels::resumeEnv(int64_t from) {
    if (nameEnv_.empty()) {
        stopEnv(KeepName::No);
        return;
    }
    // With no start frame, or while the sound still plays, playEnv decides: it leaves a playing
    // sound alone and starts a silent one from the beginning. The copy is needed because playEnv
    // clears nameEnv_ before it assigns the name again.
    if (from <= 0 || isPlaying(env_)) {
        const std::string name = nameEnv_; // playEnv replaces nameEnv_
        playEnv(name);
        return;
    }
    // Otherwise the sound is restarted at `from`, even though the same name may have been playing
    // just before.
    stopStatic(env_);
    if (env_.on) playStatic(env_, nameEnv_, true, from);
}

void SoundChannels::resumeBgm(int64_t from) {
    if (nameBgm_.empty()) {
        stopBgm(KeepName::No);
        return;
    }
    if (from <= 0 || music_.playing()) {
        const std::string name = nameBgm_;
        playBgm(name, loopBgm_);
        return;
    }
    music_.stop();
    if (bgmOn_) music_.start(nameBgm_, loopBgm_, from);
}

void SoundChannels::restoreNames(const SoundState& state) {
    // Only a channel whose name differs is stopped. A matching sound goes on, since its name is
    // simply taken back below.
    if (!sjis::equalsIgnoringCase(nameEnv_, state.nameEnv)) stopEnv(KeepName::No);
    if (!sjis::equalsIgnoringCase(nameBgm_, state.nameBgm)) stopBgm(KeepName::No);
    nameEnv_ = state.nameEnv;
    nameBgm_ = state.nameBgm;
    loopBgm_ = state.loopBgm;
}

bool SoundChannels::voicePlaying() const {
    return isPlaying(voice_);
}

bool SoundChannels::envPlaying() const {
    return isPlaying(env_);
}

bool SoundChannels::bgmPlaying() const {
    return music_.playing();
}

SoundBuffer* SoundChannels::buffer(SoundChannel channel) {
    StaticChannel* c = staticChannel(channel);
    return c ? c->buffer.get() : music_.buffer();
}

void SoundChannels::releaseEffectsAndVoice() {
    stopSe();
    stopVoice();
}

void SoundChannels::shutdown() {
    stopSe();
    stopVoice();
    stopEnv(KeepName::No);
    stopBgm(KeepName::No);
    music_.close();
}

SoundState SoundChannels::soundState() const {
    return {nameEnv_, nameBgm_, pathVo_, loopBgm_};
}

void SoundChannels::record(RecordContainer& section) {
    const bool reading = section.reading();
    if (reading) {
        stopVoice();
        stopSe();
        stopBgm(KeepName::No);
        stopEnv(KeepName::No);
    }
    section.text("NameENV", nameEnv_);
    section.text("NameBGM", nameBgm_);
    section.text("PathVO", pathVo_);
    uint8_t loop = loopBgm_ ? 1 : 0;
    // loopBgm_ takes the byte only when u8 answers true; otherwise it keeps its current value.
    if (section.u8("LoopBGM", loop)) loopBgm_ = loop != 0;
    if (reading) {
        // The exchange clears the hold as it reads it, so the hold applies to one reading only.
        if (std::exchange(holdNextRead_, false)) return;
        resumeEnv();
        resumeBgm();
    }
}

SoundPositions SoundChannels::positions() const {
    SoundPositions at;
    uint32_t play = 0, write = 0;
    // The write cursor is the next byte to be mixed; dividing by blockAlign gives a frame, so byte
    // 8000 of a stereo buffer is frame 2000.
    if (isPlaying(env_) && env_.buffer->currentPosition(play, write))
        at.env = write / static_cast<uint32_t>(env_.buffer->format().blockAlign());
    if (music_.playing()) at.bgm = music_.position();
    return at;
}

} // namespace velmira
