#include "audio/music_stream.h"

#include <algorithm>
#include <cstring>

#include "resource/archive.h"

namespace velmira {

MusicStream::MusicStream(SoundDevice* device, const ArchiveIndex& archives, platform::Clock& clock,
                         platform::Threads& threads, uint64_t pcmBudget)
    : device_(device), clock_(clock), threads_(threads), decoder_(archives), tracks_(pcmBudget),
      refusals_(archives.trace(), clock) {}

MusicStream::~MusicStream() {
    close();
}

bool MusicStream::start(std::string_view name, bool loop, int64_t from) {
    stop();
    if (!device_ || !device_->available()) return false;
    if (!decoder_.open("bgm", name)) {
        refusals_.refused("bgm", name, decoder_.refusal(), {}, 0);
        return false;
    }
    decoder_.setLoop(loop);

    const PcmFormat format{decoder_.channels(), decoder_.rate()};
    // The ring's size is the engine's; only the file's format can be refused.
    SoundRefusal why = bufferRefusal(format, kBufferBytes / format.blockAlign());
    if (why == SoundRefusal::None) {
        buffer_ = device_->createBuffer(format, kBufferBytes, BufferKind::Streaming);
        if (!buffer_) why = SoundRefusal::NoMemory;
    }
    if (why != SoundRefusal::None) {
        refusals_.refused("bgm", name, why, format, decoder_.totalFrames());
        return false;
    }
    // Played from the PCM kept of the same file, or decoded (and kept when it goes straight
    // from the first frame to the end).
    tracks_.begin(decoder_);
    if (from > 0) decoder_.seek(from);
    buffer_->setCurrentPosition(0);
    SoundBuffer::Region first, second;
    if (!buffer_->lock(0, buffer_->size(), first, second)) {
        buffer_.reset();
        return false;
    }
    // The ring is not playing: locked in place, it is one region. Each half is decoded on
    // its own, so that each has its map.
    fillHalf(0, first.data, kHalfBytes);
    fillHalf(1, first.data + kHalfBytes, kHalfBytes);
    buffer_->unlock();

    buffer_->setVolume(volumeToAttenuation(volume_.load()));
    if (!buffer_->play(true)) {
        buffer_.reset();
        return false;
    }

    lastHalf_ = false;
    streaming_.store(true);
    thread_ = threads_.start([this] { run(); });
    if (!thread_) {
        // Without its thread the buffer would repeat its first five seconds for ever.
        streaming_.store(false);
        buffer_->stop();
        buffer_.reset();
        return false;
    }
    return true;
}

void MusicStream::fillHalf(int half, uint8_t* data, uint32_t bytes) {
    OggDecoder::Span span;
    decoder_.decode(data, bytes, &span);
    tracks_.keep(decoder_);
    const std::lock_guard<std::mutex> hold(halvesMutex_);
    halves_[static_cast<size_t>(half)] = span;
}

int64_t MusicStream::position() const {
    if (!buffer_) return -1;
    uint32_t play = 0, write = 0;
    if (!buffer_->currentPosition(play, write)) return -1;
    const int half = write >= kHalfBytes ? 1 : 0;
    const auto offset =
        (write - (half ? kHalfBytes : 0)) / static_cast<uint32_t>(buffer_->format().blockAlign());
    const std::lock_guard<std::mutex> hold(halvesMutex_);
    return halves_[static_cast<size_t>(half)].frameAt(offset);
}

void MusicStream::stop() {
    fade_.store(false);
    streaming_.store(false);
    if (thread_) {
        thread_->join();
        thread_.reset();
    }
    if (buffer_) {
        buffer_->stop();
        buffer_.reset();
    }
}

void MusicStream::close() {
    stop();
    decoder_.close();
}

void MusicStream::setVolume(int32_t volume) {
    volume_.store(volume);
    if (!buffer_) return;
    if (fade_.load())
        fadeStep();
    else
        buffer_->setVolume(volumeToAttenuation(volume));
}

void MusicStream::startFade() {
    if (!buffer_ || fade_.load()) return;
    fadeStart_.store(clock_.now());
    fade_.store(true);
}

bool MusicStream::playing() const {
    return buffer_ && buffer_->playing() && !fade_.load();
}

void MusicStream::run() {
    while (streaming_.load()) {
        refill();
        // A track decoded for the first time is decoded ahead, a half a poll, so that it is
        // kept whole even when it stops before its end.
        if (streaming_.load()) {
            decoder_.decodeAhead(kHalfBytes);
            tracks_.keep(decoder_);
        }
        clock_.sleep(kRefillPeriodMs);
    }
}

void MusicStream::fadeStep() {
    const int64_t base = volumeToAttenuation(volume_.load());
    const int64_t level = base - int64_t{platform::elapsed(fadeStart_.load(), clock_.now())};
    if (level >= -10000)
        buffer_->setVolume(static_cast<int32_t>(std::min<int64_t>(level, 0)));
    else
        buffer_->stop();
}

void MusicStream::refill() {
    if (!buffer_) return;
    if (fade_.load()) fadeStep();
    uint32_t play = 0, write = 0;
    if (!buffer_->currentPosition(play, write)) return;
    const bool half = write >= kHalfBytes;
    if (half == lastHalf_) return;
    lastHalf_ = half;
    // The half the write cursor has just left is free to rewrite.
    // A half does not wrap: it is the first region, whole.
    SoundBuffer::Region first, second;
    if (!buffer_->lock(half ? 0 : kHalfBytes, kHalfBytes, first, second)) return;
    // A refill under way when stop() clears the flag ends with silence instead of decoding
    // on: stop() is waiting for this thread.
    if (streaming_.load())
        fillHalf(half ? 0 : 1, first.data, first.bytes);
    else
        std::memset(first.data, 0, first.bytes);
    buffer_->unlock();
}

} // namespace velmira
