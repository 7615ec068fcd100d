#pragma once

#include "engine/coroutine.h"

#include <memory>
#include <vector>

namespace engine {

class RoutineOwner;

/// A routine: a coroutine that a component starts with startRoutine() and that waits with
/// `co_await nextFrame()`, `co_await endOfFrame()` (after the frame's picture is drawn) or `co_await seconds(s)`.
/// It is destroyed with its component, wherever it waits.
class Routine {
public:
    struct promise_type {
        std::weak_ptr<RoutineOwner> owner;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { throw; }
    };

    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    Routine& operator=(Routine&&) = delete;
    ~Routine() {
        if (handle_) {
            handle_.destroy();
        }
    }
    std::coroutine_handle<promise_type> release() {
        auto h = handle_;
        handle_ = nullptr;
        return h;
    }

private:
    explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
    std::coroutine_handle<promise_type> handle_;
};

enum class Wake { NextFrame, EndOfFrame, Time };

/// The routines of one component; destroying it destroys every routine that has not finished.
class RoutineOwner {
public:
    ~RoutineOwner();
    void start(Routine routine, std::shared_ptr<RoutineOwner> self);
    void destroyAll();
    /// Called by the scheduler: resumes `h` if it is still owned; finished routines are freed.
    void resume(std::coroutine_handle<Routine::promise_type> h);

private:
    std::vector<std::coroutine_handle<Routine::promise_type>> live_;
};

struct WaitAwaiter {
    Wake wake;
    double delay = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};

inline WaitAwaiter nextFrame() {
    return {Wake::NextFrame};
}
inline WaitAwaiter endOfFrame() {
    return {Wake::EndOfFrame};
}
inline WaitAwaiter seconds(double s) {
    return {Wake::Time, s};
}

} // namespace engine
