#pragma once
// Shared pieces of the front-end tests: an SDL session on the dummy drivers, a copy of the
// fixture asset tree as the resource base, captured printed lines, pushed input events and a
// scripted game server on a loopback port.
#include "common/json_util.h"
#include "core/config.h"
#include "gfx/window.h"
#include "support/loopback_server.h"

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

// A LoopbackServer script that parses each received line and sends back, on the same connection,
// the replies that `replies` gives for it.
using Replies = std::function<std::vector<Json>(const Json& received)>;
LoopbackServer::Script answer(Replies replies);
// The received messages of one action, in arrival order.
std::vector<Json> received(const LoopbackServer& server, const std::string& action);
// Waits until a message of `action` has arrived (at most `seconds`).
bool wait_for_action(const LoopbackServer& server, const std::string& action, double seconds = 5.0);
// Whether any captured line has `text` in it.
bool any_line_contains(const LineCapture& lines, const std::string& text);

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

// Input in steps: each step waits for a frame of its screen on which `ready` holds, then acts.
// After `max_frames` frames without finishing, every frame pushes a window close so that the test
// ends (and fails on its checks) instead of hanging.
class StepScript {
public:
    StepScript& then(std::string screen, std::function<bool()> ready, std::function<void()> act);
    StepScript& then(std::string screen, std::function<void()> act) { return then(std::move(screen), nullptr, std::move(act)); }
    std::function<void(std::string_view)> hook(int max_frames = 3000);
    bool finished() const { return state_->next == state_->steps.size(); }

private:
    struct Step {
        std::string screen;
        std::function<bool()> ready;
        std::function<void()> act;
    };
    struct State {
        std::vector<Step> steps;
        std::size_t next = 0;
        int frames = 0;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

Json character(long long id, const std::string& name);

}  // namespace vd::test
