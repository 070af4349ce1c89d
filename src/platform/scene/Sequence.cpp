/*
 * Runs coroutines that pause on waits and are carried on frame by frame. Starting one registers it
 * under an id and runs it to its first wait; the awaiters only record in its entry what it waits
 * for, and the per-frame pass resumes those whose wait is over. Ending a sequence destroys its
 * coroutine and at once resumes whoever waited for it. An error that escapes a sequence is kept in
 * the scheduler until it is asked to rethrow it.
 */
#include "platform/scene/Sequence.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/core/Log.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

namespace platform {

namespace {
SequenceScheduler& Scheduler() {
    return World::Current().Sequences();
}
constexpr double kTimeTolerance = 1e-6;  // waits that land on a frame boundary count as done
}  // namespace

namespace {
std::string Describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an unknown error";
    }
}
}  // namespace

// The error is stored rather than thrown on, so resume() returns normally and the scheduler's own
// bookkeeping still runs.
void Sequence::promise_type::unhandled_exception() {
    if (World* world = World::CurrentOrNull())
        world->Sequences().RecordFailure(std::current_exception());
    else
        Log::Error("a timed sequence stopped on an error: " + Describe(std::current_exception()));
}

// Only the first error is held for RethrowFailure; later ones are logged so they don't replace it.
void SequenceScheduler::RecordFailure(std::exception_ptr error) {
    if (failure_) {
        Log::Error("a timed sequence stopped on an error: " + Describe(error));
        return;
    }
    failure_ = std::move(error);
}

void SequenceScheduler::RethrowFailure() {
    if (!failure_) return;
    std::exception_ptr error = std::move(failure_);
    failure_ = nullptr;
    std::rethrow_exception(error);
}

bool SequenceHandle::IsRunning() const {
    World* world = World::CurrentOrNull();
    return id_ != 0 && world && world->Sequences().IsRunning(id_);
}

// An empty handle or an ended sequence doesn't suspend the waiter at all.
bool SequenceHandle::Awaiter::await_ready() const noexcept {
    return id == 0 || !Scheduler().IsRunning(id);
}
void SequenceHandle::Awaiter::await_suspend(Sequence::Handle waiting) const {
    Scheduler().SetWait(waiting.promise().id, WaitKind::Sequence, 0, id);
}
void WaitSeconds::await_suspend(Sequence::Handle h) const {
    Scheduler().SetWait(h.promise().id, WaitKind::GameSeconds, seconds);
}
void WaitRealSeconds::await_suspend(Sequence::Handle h) const {
    Scheduler().SetWait(h.promise().id, WaitKind::RealSeconds, seconds);
}
void NextFrame::await_suspend(Sequence::Handle h) const {
    Scheduler().SetWait(h.promise().id, WaitKind::NextFrame, 0);
}

// Entries marked done had their coroutine destroyed in Finish, so only the others are destroyed
// here.
SequenceScheduler::~SequenceScheduler() {
    for (auto& e : entries_)
        if (!e->done && e->handle) e->handle.destroy();
    if (failure_) Log::Error("a timed sequence stopped on an error: " + Describe(failure_));
}

void SequenceScheduler::SetClock(std::uint64_t frame, double gameTime, double realTime) {
    frame_ = frame;
    gameTime_ = gameTime;
    realTime_ = realTime;
}

SequenceHandle SequenceScheduler::Start(const Component* owner, Sequence sequence) {
    auto entry = std::make_unique<Entry>();
    entry->id = nextId_++;
    entry->owner = owner;
    entry->handle = sequence.Release();
    entry->handle.promise().id = entry->id;
    // The reference outlives the move below: the entry stays on the heap, and only its pointer
    // goes into the vector.
    Entry& e = *entry;
    byId_[e.id] = &e;
    entries_.push_back(std::move(entry));
    SequenceHandle handle(e.id);
    ++passDepth_;
    Resume(e);  // the first step runs inside the call that starts it
    --passDepth_;
    return handle;
}

void SequenceScheduler::SetWait(std::uint64_t id, WaitKind kind, double seconds, std::uint64_t other) {
    auto it = byId_.find(id);
    if (it == byId_.end()) return;
    Entry& e = *it->second;
    e.kind = kind;
    e.setAtFrame = frame_;
    e.other = other;
    // With a game time of 2.0, a wait of 0.5 seconds gives 2.5; the other kinds don't use this
    // value.
    e.until = kind == WaitKind::GameSeconds   ? gameTime_ + seconds
              : kind == WaitKind::RealSeconds ? realTime_ + seconds
                                              : 0;
}

bool SequenceScheduler::IsRunning(std::uint64_t id) const {
    return byId_.count(id) != 0;
}

void SequenceScheduler::Resume(Entry& e) {
    // Cleared before resuming, because the coroutine sets its next wait through SetWait while it
    // runs.
    e.kind = WaitKind::None;
    e.running = true;
    e.handle.resume();
    e.running = false;
    if (e.handle.done() || e.stopRequested) Finish(e);
}

void SequenceScheduler::Finish(Entry& e) {
    if (e.done) return;
    e.done = true;
    e.handle.destroy();
    e.handle = {};
    // The id goes before the waiters resume, so they already see this sequence as ended.
    byId_.erase(e.id);
    // Whoever waited for this sequence goes on in the same frame.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& waiter = *entries_[i];
        if (!waiter.done && !waiter.running && waiter.kind == WaitKind::Sequence && waiter.other == e.id)
            Resume(waiter);
    }
}

void SequenceScheduler::Stop(SequenceHandle handle) {
    auto it = byId_.find(handle.Id());
    if (it == byId_.end()) return;
    Entry& e = *it->second;
    // A coroutine may only be destroyed while suspended, so a running one is just marked, and
    // Resume finishes it.
    if (e.running) {
        e.stopRequested = true;  // it is on the stack: it ends at its next wait
        return;
    }
    ++passDepth_;
    Finish(e);
    --passDepth_;
    Compact();
}

void SequenceScheduler::StopAll(const Component* owner) {
    // Ids are gathered first, since Stop can resume waiters and change entries_. One that ended
    // meanwhile is no longer found and is skipped.
    std::vector<SequenceHandle> owned;
    for (auto& e : entries_)
        if (!e->done && e->owner == owner) owned.emplace_back(e->id);
    for (SequenceHandle h : owned)
        Stop(h);
}

void SequenceScheduler::ResumeDue(std::uint64_t frame, double gameTime, double realTime) {
    SetClock(frame, gameTime, realTime);
    ++passDepth_;
    const std::size_t count = entries_.size();  // those started during the pass wait for the next frame
    for (std::size_t i = 0; i < count; ++i) {
        Entry& e = *entries_[i];
        // A wait set in frame 10 is looked at from frame 11 on, even one of zero seconds, so a
        // sequence woken by Finish isn't resumed again in this pass.
        if (e.done || e.running || e.setAtFrame >= frame) continue;
        bool due = false;
        switch (e.kind) {
            case WaitKind::NextFrame:
                due = true;
                break;
            case WaitKind::GameSeconds:
                due = gameTime + kTimeTolerance >= e.until;
                break;
            case WaitKind::RealSeconds:
                due = realTime + kTimeTolerance >= e.until;
                break;
            case WaitKind::Sequence:
                due = !IsRunning(e.other);
                break;
            case WaitKind::None:
                break;
        }
        if (due) Resume(e);
    }
    --passDepth_;
    Compact();
}

void SequenceScheduler::Compact() {
    // Erasing moves indices and frees entries that outer calls still use, so it waits until the
    // outermost one is over.
    if (passDepth_ > 0) return;
    std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return e->done; });
}

}  // namespace platform
