#pragma once
// Drives the front-end screens from a second thread while their blocking loops run on the main
// thread, as in the client: the screens' frame hook counts frames, names the screen on show and
// runs closures on the main thread between frames; input goes in as SDL events (safe to push from
// any thread). A watchdog ends the program when the main thread stops drawing frames; it counts from
// the first frame, since building the window, fonts and first screen of a sanitizer build on a busy
// machine takes an unknown while that says nothing about a hang.
#include "ui/frame_hook.h"

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace vd::test {

class ScreenDriver {
public:
    // The longest a screen may block its frames: the wait for "enter_game_ok" is 10 s.
    static constexpr double WATCHDOG_SECONDS = 30;
    // The longest wait for the first frame of all.
    static constexpr double STARTUP_SECONDS = 600;

    ScreenDriver();
    ~ScreenDriver();
    ScreenDriver(const ScreenDriver&) = delete;
    ScreenDriver& operator=(const ScreenDriver&) = delete;

    // The hook for every screen's set_frame_hook.
    FrameHook hook();
    // Names what is being done, for the watchdog's message.
    void doing(std::string what);

    std::string screen() const;
    long frames() const;
    // Waits until `n` more frames have been drawn; false after `seconds`.
    bool wait_frames(long n, double seconds = 20);
    // Waits until a frame of `screen` is drawn; false after `seconds`.
    bool wait_screen(const std::string& screen, double seconds = 20);
    // The same, counting frames drawn since frame number `after` (from frames()): for a screen that
    // draws once and may do so before the wait starts, such as a question waiting for a key.
    bool wait_screen_since(long after, const std::string& screen, double seconds = 20);
    // Runs `fn` on the main thread at the next frame and waits until it has run.
    bool on_main(const std::function<void()>& fn, double seconds = 20);

    static void key(SDL_Keycode key);
    static void text(const std::string& utf8);
    static void click(int x, int y);
    static void quit();

private:
    void _frame(std::string_view screen);
    void _watch();

    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::string screen_;
    std::string doing_;
    long frames_ = 0;
    std::function<void()> pending_;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point last_frame_;
    std::atomic<bool> stopping_{false};
    std::thread watchdog_;
};

}  // namespace vd::test
