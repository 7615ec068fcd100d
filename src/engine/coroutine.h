#pragma once

// The engine's routines need the C++20 coroutine library types. Standard libraries that ship the compiler support
// but not yet <coroutine> (libc++ 13, the browser build's) get the few types the engine uses here, in the names the
// compiler looks for; the experimental header would warn on every coroutine.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <cstddef>
#include <memory>

namespace std {

template <class Result, class... Args> struct coroutine_traits { using promise_type = typename Result::promise_type; };

template <class Promise = void> struct coroutine_handle;

template <> struct coroutine_handle<void> {
    constexpr coroutine_handle() noexcept = default;
    constexpr coroutine_handle(nullptr_t) noexcept {}
    static constexpr coroutine_handle from_address(void* address) noexcept {
        coroutine_handle h;
        h.frame_ = address;
        return h;
    }
    constexpr void* address() const noexcept { return frame_; }
    constexpr explicit operator bool() const noexcept { return frame_ != nullptr; }
    bool done() const { return __builtin_coro_done(frame_); }
    void operator()() const { resume(); }
    void resume() const { __builtin_coro_resume(frame_); }
    void destroy() const { __builtin_coro_destroy(frame_); }
    friend constexpr bool operator==(coroutine_handle a, coroutine_handle b) noexcept { return a.frame_ == b.frame_; }

protected:
    void* frame_ = nullptr;
};

template <class Promise> struct coroutine_handle : coroutine_handle<> {
    constexpr coroutine_handle() noexcept = default;
    constexpr coroutine_handle(nullptr_t) noexcept {}
    static coroutine_handle from_promise(Promise& promise) noexcept {
        coroutine_handle h;
        h.frame_ = __builtin_coro_promise(std::addressof(promise), alignof(Promise), true);
        return h;
    }
    static constexpr coroutine_handle from_address(void* address) noexcept {
        coroutine_handle h;
        h.frame_ = address;
        return h;
    }
    Promise& promise() const { return *static_cast<Promise*>(__builtin_coro_promise(frame_, alignof(Promise), false)); }
    friend constexpr bool operator==(coroutine_handle a, coroutine_handle b) noexcept { return a.frame_ == b.frame_; }
};

struct suspend_always {
    constexpr bool await_ready() const noexcept { return false; }
    constexpr void await_suspend(coroutine_handle<>) const noexcept {}
    constexpr void await_resume() const noexcept {}
};

struct suspend_never {
    constexpr bool await_ready() const noexcept { return true; }
    constexpr void await_suspend(coroutine_handle<>) const noexcept {}
    constexpr void await_resume() const noexcept {}
};

} // namespace std
#endif
