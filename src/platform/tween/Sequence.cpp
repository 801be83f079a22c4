/*
 * Plays tweens and callbacks placed on one shared timeline. Add and Shift build the list of
 * entries, Startup sorts it once, and the walks in MoveTo rely on that order. Render turns a
 * position into a point on the timeline, closing the previous loop first, and MoveTo brings the
 * entries there from the last point shown, forwards or backwards. A negative last marks an entry
 * that playback has not reached.
 */
#include <algorithm>

#include "platform/tween/TweenCore.h"

namespace tl::detail {

bool SequenceCore::Startup() {
    // Equal start times keep the order they were added in.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.start < b.start; });
    return true;
}

void SequenceCore::Add(double at, std::unique_ptr<TweenCore> tween, std::function<void()> callback) {
    Entry e;
    e.start = std::max(0.0, at);
    e.full = tween ? tween->FullDuration() : 0;
    e.tween = std::move(tween);
    e.callback = std::move(callback);
    if (e.tween) e.tween->parent = this;
    // The timeline grows to the latest end and never shrinks here: a 1 s tween added at 0.5 to a 2
    // s sequence leaves it at 2.
    duration = static_cast<float>(std::max(static_cast<double>(duration), e.start + e.full));
    lastInsert = e.start;
    entries.push_back(std::move(e));
}

void SequenceCore::Shift(double seconds) {
    for (auto& e : entries)
        e.start += seconds;
    duration += static_cast<float>(seconds);
}

void SequenceCore::KillChildren() {
    auto& manager = TweenManager::Get();
    for (auto& e : entries)
        if (e.tween && !e.tween->dead) manager.Die(e.tween.get(), false);
}

void SequenceCore::Render(double pos, int loopIndex, bool fire) {
    double sp = duration > 0 ? std::clamp(static_cast<double>(Progress(pos)) * duration, 0.0,
                                          static_cast<double>(duration))
                             : 0.0;
    if (lastLoop_ >= 0 && loopIndex != lastLoop_) {
        // Finish the loop we were in, then rewind for a restart (yoyo turns by itself).
        bool wasBackward = loopType == LoopType::Yoyo && (lastLoop_ & 1);
        // An odd yoyo loop runs backwards, so it finishes at 0 rather than at duration.
        MoveTo(wasBackward ? 0.0 : duration, fire);
        if (dead) return;
        if (loopType == LoopType::Restart) {
            MoveTo(0.0, false);
            if (dead) return;
        }
    }
    lastLoop_ = loopIndex;
    MoveTo(sp, fire);
}

void SequenceCore::ChildGoto(Entry& e, double local, bool fire) {
    TweenCore* c = e.tween.get();
    double t = local - c->delay;
    // While the child's own delay is running, an unstarted child is left alone, so its start value
    // is not read too early; a started one is held at its beginning.
    if (t < 0) {
        if (!c->started) return;
        t = 0;
    }
    c->Goto(t, false, fire);
}

void SequenceCore::MoveTo(double sp, bool fire) {
    bool forward = sp >= shown_;
    shown_ = sp;
    if (forward) {
        // entries never change once started, so indices stay valid across callbacks
        for (size_t i = 0; i < entries.size(); ++i) {
            Entry& e = entries[i];
            // Entries are sorted by start, so nothing further along is due either.
            if (e.start > sp) break;
            double local = std::min(sp - e.start, e.full);
            if (!e.tween) {
                if (e.last >= 0) continue;
                e.last = 0;
                if (fire && e.callback) e.callback();
                // The callback may have killed this sequence, so the walk stops here.
                if (dead) return;
                continue;
            }
            TweenCore* c = e.tween.get();
            // An entry already played to its end is skipped; otherwise every later frame would
            // fire its onComplete again.
            if (c->dead || (e.last >= e.full && local >= e.full)) continue;
            bool reachesEnd = local >= e.full;
            ChildGoto(e, local, fire);
            e.last = local;
            if (dead) return;
            if (reachesEnd && fire && !c->dead && c->onComplete) {
                c->onComplete();
                if (dead) return;
            }
        }
        return;
    }
    // Last to first, so that when two tweens drive the same property the earlier one writes last
    // and its value stands.
    for (size_t i = entries.size(); i > 0; --i) {
        Entry& e = entries[i - 1];
        if (e.last < 0) continue;
        double local = sp - e.start;
        if (!e.tween) {
            if (local < 0) e.last = -1;  // fires again on the way forward
            continue;
        }
        TweenCore* c = e.tween.get();
        if (c->dead || local >= e.last) continue;
        ChildGoto(e, std::max(0.0, local), fire);
        e.last = local < 0 ? -1 : local;
        if (dead) return;
    }
}

}  // namespace tl::detail
