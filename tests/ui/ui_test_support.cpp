/*
 * Implements the shared test helpers. A global environment keeps the media layer alive for the
 * whole test program. The push functions build SDL input events and put them on SDL's queue, where
 * the screens' run loops read them. UiTest gives each test its own copied resource tree, a fresh
 * 640 by 480 window and its configuration restored afterwards. FrameScript and StepScript keep
 * their state behind a shared_ptr that the returned hook captures, so the hook stays usable after
 * the script object is copied or destroyed.
 */
#include "ui_test_support.h"

#include "common/print_line.h"
#include "core/resource_path.h"
#include "gfx/media.h"

#include <unistd.h>

#include <chrono>
#include <cstring>

namespace vd::test {
namespace fs = std::filesystem;

namespace {

// SDL, fonts and images for the whole test program.
class MediaEnvironment : public ::testing::Environment {
public:
    void SetUp() override { media_ = std::make_unique<MediaLayer>(); }
    void TearDown() override { media_.reset(); }

private:
    std::unique_ptr<MediaLayer> media_;
};

// Registering from a namespace-scope initializer makes gtest run SetUp before the first test and
// TearDown after the last; gtest takes ownership of the environment.
[[maybe_unused]] ::testing::Environment* const media_env = ::testing::AddGlobalTestEnvironment(new MediaEnvironment);

void push(SDL_Event& e) { SDL_PushEvent(&e); }

}  // namespace

// A key-down and a matching key-up are both pushed, with the scancode looked up from the keycode,
// so handlers reading either field see the press.
void push_key(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    push(e);
    SDL_Event up = e;
    up.type = SDL_KEYUP;
    up.key.state = SDL_RELEASED;
    push(up);
}

void push_text(const std::string& utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // At most size minus one bytes are copied and the last byte stays zero from the
    // value-initialized event, so longer text is cut off.
    std::strncpy(e.text.text, utf8.c_str(), sizeof(e.text.text) - 1);
    push(e);
}

// Only a button-down is pushed; tests that drag push the release themselves with push_release.
void push_click(int x, int y, Uint8 button) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = button;
    e.button.state = SDL_PRESSED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    push(e);
}

void push_release(int x, int y, Uint8 button) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.state = SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    push(e);
}

void push_motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    push(e);
}

void push_quit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    push(e);
}

// Pumping first moves pending window-system events into the queue, so the flush discards them too.
void drain_events() {
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// The configuration is saved before anything below changes it, so TearDown can put it back.
void UiTest::SetUp() {
    saved_config_ = config();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    base_ = fs::temp_directory_path() /
            ("valdrenn_ui_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
    // The directory name carries the process id, suite and test name; removing it first clears any
    // leftover directory of the same name.
    fs::remove_all(base_);
    fs::create_directories(base_);
    fs::copy(fs::path(VALDRENN_FIXTURES) / "ui" / "tree", base_, fs::copy_options::recursive);
    // client/data is created even if the fixture tree has none, so tests can write the config file
    // there.
    fs::create_directories(base_ / "client" / "data");
    set_resource_base(base_.string());
    config().SCREEN_WIDTH = 640;
    config().SCREEN_HEIGHT = 480;
    config().SCREEN_MODE = "Window";
    config().FPS = 500;
    window_ = std::make_unique<Window>(640, 480, false, "Valdrenn");
    ASSERT_NE(window_->get(), nullptr);
    // Events the new window produced are discarded, so a test's run sees only the events it
    // pushed.
    drain_events();
}

void UiTest::TearDown() {
    drain_events();
    window_.reset();
    config() = saved_config_;
    std::error_code ec;
    // Errors while removing the directory go into ec instead of throwing from TearDown.
    fs::remove_all(base_, ec);
}

LoopbackServer::Script answer(Replies replies) {
    return [replies = std::move(replies)](LoopbackServer& server, int conn, const std::string& line) {
        // The third argument turns exceptions off, so a malformed line reaches replies instead of
        // throwing inside the server's script.
        const Json message = Json::parse(line, nullptr, false);
        for (const Json& reply : replies(message)) server.send_line(conn, reply.dump());
    };
}

std::vector<Json> received(const LoopbackServer& server, const std::string& action) {
    std::vector<Json> out;
    // Every call re-parses all lines received so far, so the result always reflects the full
    // history.
    for (const std::string& line : server.all_lines()) {
        Json message = Json::parse(line, nullptr, false);
        if (string_or(message, "action", "") == action) out.push_back(message);
    }
    return out;
}

// Polls every 10 ms and checks once more after the deadline; with 0 seconds it checks only once.
bool wait_for_action(const LoopbackServer& server, const std::string& action, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (!received(server, action).empty()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return !received(server, action).empty();
}

bool any_line_contains(const LineCapture& lines, const std::string& text) {
    for (const std::string& l : lines.lines())
        if (l.find(text) != std::string::npos) return true;
    return false;
}

void FrameScript::on(const std::string& screen, int frame, Step step) {
    state_->steps[{screen, frame}] = std::move(step);
}

std::function<void(std::string_view)> FrameScript::hook() {
    std::shared_ptr<State> state = state_;
    return [state](std::string_view screen) {
        const std::string name(screen);
        // Post-increment numbers the first frame of each screen 0, so on(screen, 0, step) fires on
        // that screen's first hook call.
        const int frame = state->frames[name]++;
        if (auto it = state->steps.find({name, frame}); it != state->steps.end()) it->second();
    };
}

int FrameScript::frames(const std::string& screen) const {
    auto it = state_->frames.find(screen);
    return it == state_->frames.end() ? 0 : it->second;
}

StepScript& StepScript::then(std::string screen, std::function<bool()> ready, std::function<void()> act) {
    state_->steps.push_back({std::move(screen), std::move(ready), std::move(act)});
    return *this;
}

std::function<void(std::string_view)> StepScript::hook(int max_frames) {
    std::shared_ptr<State> state = state_;
    return [state, max_frames](std::string_view screen) {
        // The frame count spans all screens; with the default 3000, the 3001st call and every
        // later one push a quit and run no step.
        if (++state->frames > max_frames) {
            push_quit();
            return;
        }
        if (state->next >= state->steps.size()) return;
        Step& step = state->steps[state->next];
        // Steps run strictly in order: a step waiting on another screen or an unmet ready blocks
        // all later steps, and next advances before act so the step counts as done.
        if (step.screen != screen || (step.ready && !step.ready())) return;
        ++state->next;
        step.act();
    };
}

Json character(long long id, const std::string& name) {
    return Json{{"id", id},
                {"name", name},
                {"appearance", {{"gender", "Male"}, {"hair", "Medium 01 - Page"}, {"hair_color", nullptr}}},
                {"gear", Json::object()},
                {"stats", {{"Level", 3}, {"HP", 50}}},
                {"x", 1200},
                {"y", 895},
                {"map_id", 100001}};
}

}  // namespace vd::test
