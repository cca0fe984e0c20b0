#pragma once
// Timed routines as C++20 coroutines:
//
//   ew::Routine Door::openLater() {
//       co_await ew::waitGameSeconds(2);   // scaled time: frozen while the time scale is 0
//       open();
//   }
//   startRoutine(openLater());
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace ew {

enum class WaitKind : std::uint8_t { None, GameSeconds, RealSeconds, NextFrame, EndOfFrame };

struct WaitState {
    WaitKind kind = WaitKind::None;
    double until = 0;         // game or real time at which the wait is over
    std::uint64_t frame = 0;  // frame in which a next-frame wait was made
};

class Routine {
  public:
    struct promise_type {
        WaitState wait;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_)
                handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_)
            handle_.destroy();
    }
    Handle release() { return std::exchange(handle_, {}); }

  private:
    Handle handle_;
};

// Awaitable that records its wait in the routine's promise; the scheduler resumes it.
struct WaitAwaiter {
    WaitKind kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};

inline WaitAwaiter waitGameSeconds(double s) {
    return {WaitKind::GameSeconds, s};
}
inline WaitAwaiter waitRealSeconds(double s) {
    return {WaitKind::RealSeconds, s};
}
inline WaitAwaiter nextFrame() {
    return {WaitKind::NextFrame, 0};
}
inline WaitAwaiter endOfFrame() {
    return {WaitKind::EndOfFrame, 0};
}

struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};
struct TimedCallHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

}  // namespace ew
