/*
 * Passes rendered segments from the worker thread to the mixing side through slots, without either
 * waiting for the other. Follow publishes the wanted position and frees slots outside the window
 * ahead of it; the worker asks Missing for the nearest gap and fills it with Render. A slot's
 * state decides who may touch its data: the mixing side while it is ready, the worker otherwise.
 * StreamWorker's mutex guards its list and flags and is not held while rendering.
 */
#include "platform/audio/StreamBuffer.h"

#include <algorithm>
#include <chrono>

namespace tl {

// Rounds the segment count up: 100000 frames in segments of 48000 make 3, the last with 4000. The
// clip must have a stream, which is dereferenced here.
StreamBuffer::StreamBuffer(AudioClipPtr clip, int segmentFrames)
    : clip_(std::move(clip)),
      stream_(*clip_->stream()),
      channels_(clip_->channels()),
      frames_(clip_->samples()),
      segmentFrames_(std::max(1, segmentFrames)),
      segments_((frames_ + segmentFrames_ - 1) / segmentFrames_) {}

int64_t StreamBuffer::Next(int64_t segment, bool loop) const {
    if (segment + 1 < segments_) return segment + 1;
    return loop ? 0 : -1;
}

bool StreamBuffer::Find(int64_t segment) {
    for (Slot& s : slots_) {
        // Pairs with the release in Render: once ready is seen, the segment number and samples are
        // visible too.
        if (s.state.load(std::memory_order_acquire) != kReady) continue;
        if (s.segment.load(std::memory_order_relaxed) != segment) continue;
        cachedSegment_ = segment;
        cachedData_ = s.data.data();
        return true;
    }
    return false;
}

void StreamBuffer::Follow(int64_t frame, bool loop) {
    // A position at the very end counts as the last segment: frame 96000 of 96000, in segments of
    // 48000, gives 2 and is clamped to 1.
    const int64_t at = std::clamp<int64_t>(frame / segmentFrames_, 0, std::max<int64_t>(0, segments_ - 1));
    // Stored before want_, whose release makes it visible to a worker that reads the new position.
    loop_.store(loop, std::memory_order_relaxed);
    want_.store(at, std::memory_order_release);
    int64_t window[kSlots];
    window[0] = at;
    for (int i = 1; i < kSlots; ++i)
        window[i] = window[i - 1] < 0 ? -1 : Next(window[i - 1], loop);
    for (Slot& s : slots_) {
        if (s.state.load(std::memory_order_acquire) != kReady) continue;
        const int64_t held = s.segment.load(std::memory_order_relaxed);
        if (std::find(window, window + kSlots, held) != window + kSlots) continue;
        // The cached pointer must go first, as the worker may overwrite the slot once it is free.
        if (held == cachedSegment_) cachedSegment_ = -1;
        // Every read of the slot comes before this store; the worker refills it only after.
        s.state.store(kFree, std::memory_order_release);
    }
}

// Returns how many segments ahead of the playhead the first gap lies, 0 being the playhead's own,
// or kSlots when there is nothing to do or no slot is free.
int StreamBuffer::Missing(int64_t& segment) const {
    if (cancelled_.load(std::memory_order_acquire) || !stream_.Ready()) return kSlots;
    // One look: a playhead moving meanwhile must not put a later segment before its own.
    int64_t at = want_.load(std::memory_order_acquire);
    const bool loop = loop_.load(std::memory_order_relaxed);
    bool anyFree = false;
    int64_t held[kSlots];
    for (int i = 0; i < kSlots; ++i) {
        const bool ready = slots_[i].state.load(std::memory_order_acquire) == kReady;
        held[i] = ready ? slots_[i].segment.load(std::memory_order_relaxed) : -1;
        anyFree = anyFree || !ready;
    }
    if (!anyFree) return kSlots;
    for (int depth = 0; depth < kSlots && at >= 0; ++depth, at = Next(at, loop)) {
        if (std::find(held, held + kSlots, at) != held + kSlots) continue;
        segment = at;
        return depth;
    }
    return kSlots;
}

void StreamBuffer::Render(int64_t segment) {
    Slot* free = nullptr;
    for (Slot& s : slots_)
        if (s.state.load(std::memory_order_acquire) != kReady) {
            free = &s;
            break;
        }
    if (!free) return;
    const int64_t first = segment * segmentFrames_;
    const int frames = static_cast<int>(std::min<int64_t>(segmentFrames_, frames_ - first));
    if (free->data.empty()) free->data.resize(static_cast<size_t>(segmentFrames_) * channels_);
    if (!reader_) reader_ = stream_.Open();
    reader_->Read(first, frames, free->data.data());
    free->segment.store(segment, std::memory_order_relaxed);
    free->state.store(kReady, std::memory_order_release);
}

StreamWorker::StreamWorker() : thread_([this] { Run(); }) {}

StreamWorker::~StreamWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void StreamWorker::Add(std::shared_ptr<StreamBuffer> buffer) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        buffers_.push_back(std::move(buffer));
        // Remembers a wake that comes while the worker is rendering and not waiting on the
        // condition.
        woken_ = true;
    }
    wake_.notify_one();
}

void StreamWorker::Remove(const StreamBuffer* buffer) {
    std::shared_ptr<StreamBuffer> gone;  // freed outside the lock (here, or by the worker if it renders)
    std::lock_guard<std::mutex> lock(mutex_);
    auto it =
        std::find_if(buffers_.begin(), buffers_.end(), [&](const auto& b) { return b.get() == buffer; });
    if (it == buffers_.end()) return;
    (*it)->Cancel();
    gone = std::move(*it);
    buffers_.erase(it);
}

void StreamWorker::Wake() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        woken_ = true;
    }
    wake_.notify_one();
}

void StreamWorker::Run() {
    std::vector<std::shared_ptr<StreamBuffer>> local;
    std::unique_lock<std::mutex> lock(mutex_);
    while (!quit_) {
        // The copies keep the buffers alive while the lock is open for rendering.
        local = buffers_;
        woken_ = false;
        lock.unlock();
        // One segment at a time, the most urgent of all: a voice waiting for its first segment
        // is never kept waiting behind another voice's segments further ahead.
        StreamBuffer* urgent = nullptr;
        int64_t segment = -1;
        int depth = StreamBuffer::kSlots;
        for (const auto& buffer : local) {
            int64_t s = -1;
            const int d = buffer->Missing(s);
            // With one buffer missing depth 1 and another depth 0, the second is rendered first;
            // on a tie the earlier in the list wins.
            if (d < depth) {
                urgent = buffer.get();
                segment = s;
                depth = d;
            }
        }
        const bool rendered = urgent != nullptr;
        if (urgent) urgent->Render(segment);
        local.clear();  // may free a buffer removed meanwhile: here, never on the device thread
        lock.lock();
        if (rendered || quit_ || woken_) continue;
        // Mix moves the playheads without calling Wake, so with buffers present the worker looks
        // again about every 20 ms; with none it sleeps until told.
        if (buffers_.empty())
            wake_.wait(lock, [this] { return quit_ || woken_; });
        else
            wake_.wait_for(lock, std::chrono::milliseconds(20), [this] { return quit_ || woken_; });
    }
}

}  // namespace tl
