/*
 * Runs coroutines and delayed calls on the frame clock. Start wraps a coroutine in a RoutineEntry
 * and resumes it at once; each wait then goes through detail::Suspend, which records in that entry
 * the handle to resume and the condition for it. RunDue and RunEndOfFrame scan the entries and
 * resume those whose wait is over. Nested routines share the entry of their root. While depth_ is
 * above zero, finished entries and cancelled invokes are only marked, and Sweep removes them once
 * it is back at zero.
 */
#include "platform/core/Routine.h"

#include <algorithm>
#include <exception>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"

namespace tl {

namespace {
// Frame times accumulate in doubles of 1/60; keep a due time from slipping a frame.
constexpr double kEpsilon = 1e-9;
}  // namespace

// A nested routine that ends hands control straight to its parent. A root has no continuation, so
// control returns to Scheduler::Resume, which sees that it is done. If the entry is already
// finished, by a stop or an exception, the parent is not continued either.
std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    auto& p = h.promise();
    if (p.entry && p.entry->finished) return std::noop_coroutine();
    if (p.continuation) return p.continuation;
    return std::noop_coroutine();
}

// The child takes over the parent's entry so that its own waits are recorded there. Returning its
// handle starts it at once, without going through the scheduler.
std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(Handle parent) noexcept {
    child.promise().entry = parent.promise().entry;
    child.promise().continuation = parent;
    return child;
}

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& ex) {
        Debug::LogError("Routine failed: {0}", ex.what());
    } catch (...) {
        Debug::LogError("Routine failed with an unknown exception");
    }
    // Ends the whole chain: FinalAwaiter sees the flag and does not resume a waiting parent.
    if (entry) entry->finished = true;
}

namespace detail {
void Suspend(Routine::Handle h, WaitKind kind, double wakeAt, std::function<bool()> pred) {
    RoutineEntry* e = h.promise().entry;
    if (!e) {
        Debug::LogError("A routine waited without being started by StartRoutine; it will never resume");
        return;
    }
    e->resume = h;
    e->kind = kind;
    e->wakeAt = wakeAt;
    // RunDue skips entries set in the current frame, so even Wait(0) lasts until the next one.
    e->setFrame = Time::frameCount;
    e->predicate = std::move(pred);
}
}  // namespace detail

void WaitAwaiter::await_suspend(Routine::Handle h) {
    double wake = 0;
    if (kind == WaitKind::Seconds) wake = Time::timeAsDouble + seconds;
    if (kind == WaitKind::Realtime) wake = Time::unscaledTimeAsDouble + seconds;
    detail::Suspend(h, kind, wake, std::move(predicate));
}

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() {
    DestroyAll();
}

uint64_t Scheduler::Start(Routine routine, Component* owner) {
    Routine::Handle h = routine.release();
    if (!h) return 0;
    auto entry = std::make_unique<RoutineEntry>();
    RoutineEntry* e = entry.get();
    e->id = nextId_++;
    e->owner = owner;
    e->ownerRaw = owner;
    e->hasOwner = owner != nullptr;
    e->root = h;
    e->resume = h;
    h.promise().entry = e;
    entries_.push_back(std::move(entry));
    // Copied now, because Sweep may free the entry if the routine ends during its first run.
    uint64_t id = e->id;
    ++depth_;
    Resume(*e);
    --depth_;
    Sweep();
    return id;
}

void Scheduler::Resume(RoutineEntry& e) {
    if (e.finished || !e.resume) return;
    e.kind = WaitKind::None;
    e.running = true;
    std::coroutine_handle<> h = e.resume;
    // Cleared before the call, so that a handle found here afterwards must come from a new
    // Suspend. If it is still empty, nothing will wake the routine and the entry is finished.
    e.resume = {};
    h.resume();
    e.running = false;
    if (e.finished || e.root.done() || !e.resume) Finish(e);
}

void Scheduler::Finish(RoutineEntry& e) {
    e.finished = true;
    // A coroutine can stop itself, and its frame must not be destroyed while it executes. Only the
    // flag is set then; Resume calls Finish again after control comes back.
    if (e.running) return;  // destroyed once it suspends
    if (e.root) {
        Routine::Handle root = e.root;
        // Sweep destroys a root it still finds, so the handle is emptied here to keep the frame
        // from being destroyed twice.
        e.root = {};
        root.destroy();
    }
}

void Scheduler::Stop(uint64_t id) {
    for (auto& e : entries_)
        if (e->id == id && !e->finished) Finish(*e);
    Sweep();
}

void Scheduler::StopAllOf(const Component* owner) {
    if (!owner) return;
    for (size_t i = 0; i < entries_.size(); ++i) {
        RoutineEntry& e = *entries_[i];
        // Compares the raw pointer, which still matches when the Ref already reads as null.
        if (e.hasOwner && e.ownerRaw == owner && !e.finished) Finish(e);
    }
    Sweep();
}

bool Scheduler::IsRunning(uint64_t id) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [id](auto& e) { return e->id == id && !e->finished; });
}

size_t Scheduler::RunningCount() const {
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](auto& e) { return !e->finished; }));
}

void Scheduler::RunDue() {
    ++depth_;
    const int frame = Time::frameCount;
    // The count is fixed up front, so routines started during this pass are not visited in it.
    // Entries are not erased meanwhile, since depth_ is above zero.
    size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineEntry& e = *entries_[i];
        if (e.finished) continue;
        // hasOwner tells a routine whose owner was destroyed, which ends here, from one started
        // without an owner, which keeps running.
        if (e.hasOwner && !e.owner) {
            Finish(e);
            continue;
        }
        if (e.setFrame >= frame) continue;
        bool due = false;
        switch (e.kind) {
            case WaitKind::NextFrame:
                due = true;
                break;
            case WaitKind::Seconds:
                // With wakeAt 2.5, a summed clock of 2.4999999999 already counts as due instead of
                // costing another frame.
                due = Time::timeAsDouble + kEpsilon >= e.wakeAt;
                break;
            case WaitKind::Realtime:
                due = Time::unscaledTimeAsDouble + kEpsilon >= e.wakeAt;
                break;
            case WaitKind::Until:
                due = !e.predicate || e.predicate();
                break;
            case WaitKind::While:
                due = !e.predicate || !e.predicate();
                break;
            // EndOfFrame waits are left to RunEndOfFrame.
            case WaitKind::EndOfFrame:
            case WaitKind::None:
                break;
        }
        if (due) Resume(*entries_[i]);
    }
    size_t m = invokes_.size();
    for (size_t i = 0; i < m; ++i) {
        if (invokes_[i].cancelled) continue;
        if (invokes_[i].ownerRaw && !invokes_[i].owner) {
            invokes_[i].cancelled = true;
            continue;
        }
        if (invokes_[i].setFrame >= frame || Time::timeAsDouble + kEpsilon < invokes_[i].dueAt) continue;
        std::function<void()> fn = invokes_[i].fn;
        if (invokes_[i].repeatRate > 0) {
            // Counted from the due time, not from now, so lateness does not add up: due at 1.0
            // with rate 0.5 and run at 1.01, the next call is due at 1.5. After a long frame,
            // missed calls are made up one per pass.
            invokes_[i].dueAt += invokes_[i].repeatRate;
        } else {
            invokes_[i].cancelled = true;
        }
        fn();  // may add invokes: no references into the vector past this point
    }
    --depth_;
    Sweep();
}

void Scheduler::RunEndOfFrame() {
    ++depth_;
    size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineEntry& e = *entries_[i];
        // Unlike RunDue, this does not check setFrame, so a wait begun earlier in the same frame
        // ends here. A routine that waits for the end of frame again is already behind the index
        // and resumes in the next pass.
        if (e.finished || e.kind != WaitKind::EndOfFrame) continue;
        if (e.hasOwner && !e.owner) {
            Finish(e);
            continue;
        }
        Resume(e);
    }
    --depth_;
    Sweep();
}

void Scheduler::Sweep() {
    // The phase loops index both lists and Start still holds its entry, so nothing may be erased
    // until the outermost of them is done.
    if (depth_ > 0) return;
    std::erase_if(entries_, [](auto& e) {
        if (!e->finished) return false;
        if (e->running) return false;
        if (e->root) {
            e->root.destroy();
            e->root = {};
        }
        return true;
    });
    std::erase_if(invokes_, [](const InvokeEntry& i) { return i.cancelled; });
}

void Scheduler::DestroyAll() {
    for (auto& e : entries_) {
        e->finished = true;
        if (e->root) {
            e->root.destroy();
            e->root = {};
        }
    }
    entries_.clear();
    invokes_.clear();
}

void Scheduler::AddInvoke(Component* owner, std::string name, float delay, float repeatRate,
                          std::function<void()> fn) {
    InvokeEntry entry;
    entry.owner = owner;
    entry.ownerRaw = owner;
    entry.name = std::move(name);
    // A negative delay counts as zero. The call still comes in a later frame than this one,
    // because RunDue also checks setFrame.
    entry.dueAt = Time::timeAsDouble + std::max(0.0f, delay);
    entry.repeatRate = repeatRate;
    entry.fn = std::move(fn);
    entry.setFrame = Time::frameCount;
    invokes_.push_back(std::move(entry));
}

bool Scheduler::IsInvoking(const Component* owner, std::string_view name) const {
    return std::any_of(invokes_.begin(), invokes_.end(), [&](const InvokeEntry& i) {
        return !i.cancelled && i.ownerRaw == owner && i.owner && i.name == name;
    });
}

bool Scheduler::IsInvoking(const Component* owner) const {
    return std::any_of(invokes_.begin(), invokes_.end(),
                       [&](const InvokeEntry& i) { return !i.cancelled && i.ownerRaw == owner && i.owner; });
}

void Scheduler::CancelInvoke(const Component* owner, std::string_view name) {
    for (auto& i : invokes_)
        if (i.ownerRaw == owner && i.name == name) i.cancelled = true;
    Sweep();
}

void Scheduler::CancelInvokes(const Component* owner) {
    for (auto& i : invokes_)
        if (i.ownerRaw == owner) i.cancelled = true;
    Sweep();
}

}  // namespace tl
