/*
 * Implements the screen driver: the main thread's frame hook records each frame's screen name,
 * count and time under one mutex, runs at most one pending closure outside that lock and wakes
 * every waiter on one condition variable. The test thread's waits read the same counters under
 * that mutex. A watchdog thread checks them every 200 ms, or sooner when woken, and aborts the
 * program once frames stop coming.
 */
#include "hostile_screens/screen_driver.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vd::test {

using Clock = std::chrono::steady_clock;

ScreenDriver::ScreenDriver() : started_(Clock::now()) {
    // started_ is set in the initialiser list before this thread starts, so the watchdog's startup
    // limit counts from construction.
    watchdog_ = std::thread([this] { _watch(); });
}

ScreenDriver::~ScreenDriver() {
    // Setting stopping_ before notifying lets the watchdog leave at its next check instead of
    // finishing a 200 ms wait; the join keeps it from reading members after destruction.
    stopping_ = true;
    cv_.notify_all();
    if (watchdog_.joinable()) watchdog_.join();
}

void ScreenDriver::_watch() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        cv_.wait_for(lock, std::chrono::milliseconds(200));
        if (stopping_) return;
        const bool drawn = frames_ > 0;
        // Before the first frame, idle time counts from construction; after it, from the latest
        // frame. A frame at 100 s and a check at 131 s gives 31 s, which passes the 30 s limit.
        const double idle = std::chrono::duration<double>(Clock::now() - (drawn ? last_frame_ : started_)).count();
        if (idle > (drawn ? WATCHDOG_SECONDS : STARTUP_SECONDS)) {
            std::fprintf(stderr, "[watchdog] no %s for %.0f s on screen \"%s\" while %s: the screen hangs\n",
                         drawn ? "frame" : "first frame", idle, screen_.c_str(), doing_.c_str());
            std::fflush(stderr);
            std::abort();
        }
    }
}

FrameHook ScreenDriver::hook() {
    return [this](std::string_view screen) { _frame(screen); };
}

void ScreenDriver::_frame(std::string_view screen) {
    std::function<void()> fn;
    {
        std::lock_guard lock(mutex_);
        screen_ = std::string(screen);
        ++frames_;
        last_frame_ = Clock::now();
        // The closure is taken under the lock but run after the lock is released, so it can call
        // the driver's locking methods without deadlocking.
        fn.swap(pending_);
    }
    if (fn) fn();
    cv_.notify_all();
}

void ScreenDriver::doing(std::string what) {
    std::lock_guard lock(mutex_);
    doing_ = std::move(what);
}

std::string ScreenDriver::screen() const {
    std::lock_guard lock(mutex_);
    return screen_;
}

long ScreenDriver::frames() const {
    std::lock_guard lock(mutex_);
    return frames_;
}

bool ScreenDriver::wait_frames(long n, double seconds) {
    std::unique_lock lock(mutex_);
    // The target is fixed under the lock, so frames drawn before the call do not count: with 10
    // frames drawn and n of 2, it waits for frame 12.
    const long target = frames_ + n;
    return cv_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return frames_ >= target; });
}

bool ScreenDriver::wait_screen(const std::string& screen, double seconds) {
    return wait_screen_since(frames(), screen, seconds);
}

bool ScreenDriver::wait_screen_since(long after, const std::string& screen, double seconds) {
    std::unique_lock lock(mutex_);
    // Requiring a frame past `after` keeps an older frame of the same screen from ending the wait.
    return cv_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return frames_ > after && screen_ == screen; });
}

bool ScreenDriver::on_main(const std::function<void()>& fn, double seconds) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard lock(mutex_);
        // The closure holds its own copies of fn and the shared flag, so if it runs after this
        // call has timed out, it touches nothing that has gone.
        pending_ = [fn, done] {
            fn();
            *done = true;
        };
    }
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return done->load(); });
}

void ScreenDriver::key(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

void ScreenDriver::text(const std::string& utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The event was zeroed, so copying at most size minus one bytes leaves the last byte as the
    // terminator; longer text is cut at that point.
    std::strncpy(e.text.text, utf8.c_str(), sizeof(e.text.text) - 1);
    SDL_PushEvent(&e);
}

void ScreenDriver::click(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
    e.type = SDL_MOUSEBUTTONUP;
    e.button.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

void ScreenDriver::quit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

}  // namespace vd::test
