#include "ui_test_support.h"

#include "common/print_line.h"
#include "core/resource_path.h"
#include "gfx/media.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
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

[[maybe_unused]] ::testing::Environment* const media_env = ::testing::AddGlobalTestEnvironment(new MediaEnvironment);

void push(SDL_Event& e) { SDL_PushEvent(&e); }

}  // namespace

LineCapture::LineCapture() { set_line_sink(&LineCapture::sink, this); }
LineCapture::~LineCapture() { set_line_sink(nullptr, nullptr); }

void LineCapture::sink(std::string_view line, void* self) {
    auto* capture = static_cast<LineCapture*>(self);
    std::lock_guard lock(capture->mutex_);
    capture->lines_.emplace_back(line);
}

std::vector<std::string> LineCapture::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool LineCapture::contains(const std::string& line) const { return count(line) > 0; }

bool LineCapture::any_contains(const std::string& text) const {
    std::lock_guard lock(mutex_);
    for (const auto& l : lines_)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

std::size_t LineCapture::count(const std::string& line) const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& l : lines_) n += l == line;
    return n;
}

void LineCapture::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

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
    std::strncpy(e.text.text, utf8.c_str(), sizeof(e.text.text) - 1);
    push(e);
}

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

void drain_events() {
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

void UiTest::SetUp() {
    saved_config_ = config();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    base_ = fs::temp_directory_path() /
            ("valdrenn_ui_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
    fs::remove_all(base_);
    fs::create_directories(base_);
    fs::copy(fs::path(VALDRENN_FIXTURES) / "ui" / "tree", base_, fs::copy_options::recursive);
    fs::create_directories(base_ / "client" / "data");
    set_resource_base(base_.string());
    config().SCREEN_WIDTH = 640;
    config().SCREEN_HEIGHT = 480;
    config().SCREEN_MODE = "Window";
    config().FPS = 500;
    window_ = std::make_unique<Window>(640, 480, false, "Valdrenn");
    ASSERT_NE(window_->get(), nullptr);
    drain_events();
}

void UiTest::TearDown() {
    drain_events();
    window_.reset();
    config() = saved_config_;
    std::error_code ec;
    fs::remove_all(base_, ec);
}

ScriptedServer::ScriptedServer(Script script) : script_(std::move(script)) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_fd_, 4) != 0)
        throw std::runtime_error("scripted server: cannot listen on loopback");
    socklen_t len = sizeof addr;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
}

ScriptedServer::~ScriptedServer() {
    stop_ = true;
    ::shutdown(listen_fd_, SHUT_RDWR);
    ::close(listen_fd_);
    if (int fd = client_fd_.load(); fd >= 0) ::shutdown(fd, SHUT_RDWR);
    thread_.join();
    if (int fd = client_fd_.exchange(-1); fd >= 0) ::close(fd);
}

void ScriptedServer::send_line(const Json& message) {
    std::lock_guard lock(send_mutex_);
    const std::string line = message.dump() + "\n";
    const int fd = client_fd_.load();
    if (fd >= 0) (void)!::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
}

void ScriptedServer::push(const Json& message) { send_line(message); }

void ScriptedServer::serve() {
    while (!stop_) {
        const int fd = ::accept(listen_fd_, nullptr, nullptr);
        if (fd < 0) return;
        if (int old = client_fd_.exchange(fd); old >= 0) ::close(old);
        std::string buffer;
        char chunk[4096];
        for (;;) {
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) break;
            buffer.append(chunk, static_cast<std::size_t>(n));
            for (std::size_t nl; (nl = buffer.find('\n')) != std::string::npos;) {
                const std::string line = buffer.substr(0, nl);
                buffer.erase(0, nl + 1);
                Json message = Json::parse(line, nullptr, false);
                {
                    std::lock_guard lock(mutex_);
                    received_.push_back(message);
                }
                cv_.notify_all();
                for (const Json& reply : script_(message)) send_line(reply);
            }
        }
        if (stop_) return;
    }
}

std::vector<Json> ScriptedServer::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::vector<Json> ScriptedServer::received(const std::string& action) const {
    std::vector<Json> out;
    for (const Json& m : received())
        if (string_or(m, "action", "") == action) out.push_back(m);
    return out;
}

bool ScriptedServer::wait_for(const std::string& action, double seconds) const {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, std::chrono::duration<double>(seconds), [&] {
        for (const Json& m : received_)
            if (string_or(m, "action", "") == action) return true;
        return false;
    });
}

void FrameScript::on(const std::string& screen, int frame, Step step) {
    state_->steps[{screen, frame}] = std::move(step);
}

std::function<void(std::string_view)> FrameScript::hook() {
    std::shared_ptr<State> state = state_;
    return [state](std::string_view screen) {
        const std::string name(screen);
        const int frame = state->frames[name]++;
        if (auto it = state->steps.find({name, frame}); it != state->steps.end()) it->second();
    };
}

int FrameScript::frames(const std::string& screen) const {
    auto it = state_->frames.find(screen);
    return it == state_->frames.end() ? 0 : it->second;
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
