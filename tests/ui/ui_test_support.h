#pragma once
// Shared pieces of the front-end tests: an SDL session on the dummy drivers, a copy of the
// fixture asset tree as the resource base, captured printed lines, pushed input events and a
// scripted game server on a loopback port.
#include "common/json_util.h"
#include "core/config.h"
#include "gfx/window.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vd::test {

// Lines printed through print_line while it lives.
class LineCapture {
public:
    LineCapture();
    ~LineCapture();
    std::vector<std::string> lines() const;
    bool contains(const std::string& line) const;
    // Any captured line that has `text` somewhere in it.
    bool any_contains(const std::string& text) const;
    std::size_t count(const std::string& line) const;
    void clear();

private:
    static void sink(std::string_view line, void* self);
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Input events as the user would make them.
void push_key(SDL_Keycode key);
void push_text(const std::string& utf8);
void push_click(int x, int y, Uint8 button = SDL_BUTTON_LEFT);
void push_release(int x, int y, Uint8 button = SDL_BUTTON_LEFT);
void push_motion(int x, int y);
void push_quit();
void drain_events();

// A temporary copy of tests/fixtures/ui/tree used as the resource base, a 640 by 480 window on
// the dummy driver, a fast frame rate, and captured lines.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::filesystem::path base() const { return base_; }
    Window& window() { return *window_; }

    LineCapture lines_;
    std::filesystem::path base_;
    std::unique_ptr<Window> window_;
    Config saved_config_;
};

// A game server that answers each received message with the replies its script gives.
class ScriptedServer {
public:
    using Script = std::function<std::vector<Json>(const Json& received)>;

    explicit ScriptedServer(Script script);
    ~ScriptedServer();
    int port() const { return port_; }

    std::vector<Json> received() const;
    std::vector<Json> received(const std::string& action) const;
    // Waits until a message with `action` has arrived (at most `seconds`).
    bool wait_for(const std::string& action, double seconds = 5.0) const;
    // Sends a message to the connected client now.
    void push(const Json& message);

private:
    void serve();
    void send_line(const Json& message);
    Script script_;
    int listen_fd_ = -1;
    std::atomic<int> client_fd_{-1};
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex send_mutex_;
    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    std::vector<Json> received_;
    std::thread thread_;
};

// Per-screen input: on the n-th frame (counted from 0) of a screen, push the given events.
class FrameScript {
public:
    using Step = std::function<void()>;
    void on(const std::string& screen, int frame, Step step);
    // A hook for the screens' set_frame_hook.
    std::function<void(std::string_view)> hook();
    int frames(const std::string& screen) const;

private:
    struct State {
        std::map<std::string, int> frames;
        std::map<std::pair<std::string, int>, Step> steps;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

Json character(long long id, const std::string& name);

}  // namespace vd::test
