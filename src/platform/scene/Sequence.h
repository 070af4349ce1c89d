#pragma once

// Timed sequences: C++20 coroutines owned by a component and resumed once per frame.
//
//   Sequence Puerta::SecuenciaAbrir() {
//       co_await WaitSeconds(0.2f);        // game time, stops while paused
//       co_await WaitRealSeconds(1.0f);    // real time
//       co_await NextFrame();
//       co_await StartSequence(Otra());    // until the other sequence ends
//   }

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <unordered_map>
#include <vector>

namespace platform {

class Component;

class Sequence {
  public:
    struct promise_type {
        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        std::uint64_t id = 0;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence(Sequence&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Sequence& operator=(Sequence&&) = delete;
    ~Sequence() {
        if (handle_) handle_.destroy();
    }
    Handle Release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

  private:
    explicit Sequence(Handle h) : handle_(h) {}
    Handle handle_;
};

// Names one started sequence; empty when nothing was started.
class SequenceHandle {
  public:
    SequenceHandle() = default;
    explicit SequenceHandle(std::uint64_t id) : id_(id) {}
    explicit operator bool() const { return id_ != 0; }
    bool IsRunning() const;
    std::uint64_t Id() const { return id_; }
    void Clear() { id_ = 0; }
    friend bool operator==(SequenceHandle a, SequenceHandle b) { return a.id_ == b.id_; }

    // co_await handle: resumes once that sequence has ended (at once if it already has).
    struct Awaiter {
        std::uint64_t id;
        bool await_ready() const noexcept;
        void await_suspend(Sequence::Handle waiting) const;
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() const { return Awaiter{id_}; }

  private:
    std::uint64_t id_ = 0;
};

enum class WaitKind { None, NextFrame, GameSeconds, RealSeconds, Sequence };

// The waits have constructors so that `co_await WaitSeconds(k)` compiles on compilers without
// parenthesised aggregate initialisation.
struct WaitSeconds {
    explicit WaitSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitRealSeconds {
    explicit WaitRealSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

// Owns every running sequence of a world; resumed by the frame loop.
class SequenceScheduler {
  public:
    SequenceScheduler() = default;
    SequenceScheduler(const SequenceScheduler&) = delete;
    ~SequenceScheduler();

    SequenceHandle Start(const Component* owner, Sequence sequence);
    void Stop(SequenceHandle handle);
    void StopAll(const Component* owner);
    bool IsRunning(std::uint64_t id) const;
    std::size_t RunningCount() const { return byId_.size(); }

    // Resumes every sequence whose wait is over; sequences started during this pass wait for the next.
    void ResumeDue(std::uint64_t frame, double gameTime, double realTime);

    // The frame loop tells the scheduler the clocks before anything runs in a frame.
    void SetClock(std::uint64_t frame, double gameTime, double realTime);
    // Called by the awaiters: `seconds` counts from now on the clock the kind names.
    void SetWait(std::uint64_t id, WaitKind kind, double seconds, std::uint64_t other = 0);

    // A sequence that throws ends there, and its error waits here for the frame loop, which throws it
    // again at the end of the frame (bad scene data then ends a run with its exit code, instead of a
    // black screen that never lifts). Only the first error of a frame is kept; later ones are logged.
    void RecordFailure(std::exception_ptr error);
    void RethrowFailure();
    bool HasFailure() const { return static_cast<bool>(failure_); }

  private:
    struct Entry {
        std::uint64_t id;
        const Component* owner;
        Sequence::Handle handle;
        WaitKind kind = WaitKind::None;
        double until = 0;
        std::uint64_t setAtFrame = 0;
        std::uint64_t other = 0;
        bool running = false;
        bool stopRequested = false;
        bool done = false;
    };
    void Resume(Entry& entry);
    void Finish(Entry& entry);
    void Compact();

    std::vector<std::unique_ptr<Entry>> entries_;  // in start order
    std::unordered_map<std::uint64_t, Entry*> byId_;
    std::uint64_t nextId_ = 1;
    std::uint64_t frame_ = 0;
    int passDepth_ = 0;
    double gameTime_ = 0, realTime_ = 0;
    std::exception_ptr failure_;
};

}  // namespace platform
