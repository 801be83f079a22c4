// StreamBuffer: the samples of one voice playing a streamed clip, a few fixed segments of the
// clip around its playhead, rendered ahead on the mixer's StreamWorker thread.
//
// Two sides share a buffer without a lock between them. The consumer is the mixer: the device
// thread in Mix, or the main thread under the mixer lock (never both at once). The worker
// renders. A slot is either free or holds one ready segment; only the worker fills a free slot
// (then marks it ready), only the consumer lets a ready one go, so neither ever reads or writes
// what the other is writing. The consumer says where the playhead is (Follow); the worker keeps
// the playhead's segment and the next kSlots - 1 ready, the loop's start after its end.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace tl {

class StreamBuffer {
  public:
    static constexpr int kSlots = 3;

    // Main thread. No sample memory yet: the worker allocates each slot on its first render.
    StreamBuffer(AudioClipPtr clip, int segmentFrames);
    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;

    // ---- consumer ----
    // The samples of clip frame `frame` (channels() of them), null while its segment is not ready.
    const int16_t* Frame(int64_t frame) {
        const int64_t segment = frame / segmentFrames_;
        if (segment != cachedSegment_ && !Find(segment)) return nullptr;
        return cachedData_ + (frame - segment * segmentFrames_) * channels_;
    }
    // The playhead is at `frame`: segments outside the window it starts are let go, and the
    // worker fills the window.
    void Follow(int64_t frame, bool loop);
    // Nothing is wanted (the voice moves without being heard, or has ended).
    void Unfollow() { want_.store(-1, std::memory_order_release); }
    // The voice waits, silent, until the segment at its playhead is ready, after a start, a
    // seek or a time it was moved without being heard; then it plays on, and a segment still
    // missing plays as silence (an underrun).
    bool primed = false;

    // ---- worker ----
    // The most urgent segment missing from the window, read from one look at the playhead:
    // how many segments after the playhead's it is, and which (in `segment`); kSlots when
    // nothing is missing, no slot is free or the stream is not ready yet.
    int Missing(int64_t& segment) const;
    // Renders `segment` into a free slot (one found by Missing, which only the worker fills).
    void Render(int64_t segment);
    // Main thread: the voice is gone; a render under way is the last.
    void Cancel() { cancelled_.store(true, std::memory_order_release); }

    int channels() const { return channels_; }
    int segmentFrames() const { return segmentFrames_; }

  private:
    enum : uint8_t { kFree, kReady };
    struct Slot {
        std::atomic<uint8_t> state{kFree};
        std::atomic<int64_t> segment{-1};
        std::vector<int16_t> data;  // written by the worker only while free
    };

    bool Find(int64_t segment);
    int64_t Next(int64_t segment, bool loop) const;

    AudioClipPtr clip_;  // keeps the stream alive while the worker renders from it
    const AudioStream& stream_;
    const int channels_;
    const int64_t frames_;
    const int segmentFrames_;
    const int64_t segments_;
    Slot slots_[kSlots];
    std::atomic<int64_t> want_{-1};  // the playhead's segment, -1 for none
    std::atomic<bool> loop_{false};
    std::atomic<bool> cancelled_{false};
    // Consumer only: the slot last read.
    int64_t cachedSegment_ = -1;
    const int16_t* cachedData_ = nullptr;
    // Worker only.
    std::unique_ptr<AudioStream::Reader> reader_;
};

// The thread that renders every stream buffer of one mixer, the most urgent segment first
// (any voice's playhead segment before any voice's next). It wakes when asked and every 20 ms
// while buffers exist, so the device thread never has to signal it.
class StreamWorker {
  public:
    StreamWorker();
    ~StreamWorker();  // stops and joins; a render under way finishes first
    StreamWorker(const StreamWorker&) = delete;
    StreamWorker& operator=(const StreamWorker&) = delete;

    // Main thread.
    void Add(std::shared_ptr<StreamBuffer> buffer);
    void Remove(const StreamBuffer* buffer);
    void Wake();

  private:
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;
    bool quit_ = false;
    bool woken_ = false;
    std::vector<std::shared_ptr<StreamBuffer>> buffers_;
    std::thread thread_;
};

}  // namespace tl
