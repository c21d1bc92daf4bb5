#pragma once
// The login screen: user name and password over a picture laid out by its colour mask. Built
// once for the whole run; it keeps its logged-in flag and the account's character list.
#include "common/json_util.h"
#include "gfx/font.h"
#include "gfx/surface.h"
#include "ui/cursor_blink.h"
#include "input/pad_session.h"
#include "ui/frame_hook.h"
#include "ui/message_line.h"
#include "ui/pending_reply.h"
#include "ui/rect_layout.h"
#include "ui/screen_result.h"
#include "ui/server_wait.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vd {

class GameClient;
class Window;

class Login {
public:
    static constexpr double LAYOUT_K = 0.6;
    static constexpr double RESCALED_K = 0.7;
    static constexpr int FONT_PX = 18;
    static constexpr int RESCALED_FONT_PX = 24;
    static constexpr std::size_t USERNAME_LIMIT = 10;
    static constexpr std::size_t PASSWORD_LIMIT = 22;
    static constexpr std::size_t MIN_LENGTH = 6;
    static const char* const SAVED_USERNAME_FILE;  // "saved_username.txt" in the user's files folder

    Login(Window& window, GameClient& client);
    ~Login();
    Login(const Login&) = delete;
    Login& operator=(const Login&) = delete;

    // Runs until there is a result: "signup", "menu", a selected character record, or nothing
    // (Escape or the window closed).
    ScreenResult run();
    // Lays the screen out again after the window size changed (factor 0.7, font 24 px).
    void rescale_ui();
    void set_frame_hook(FrameHook hook) { frame_hook_ = std::move(hook); }

    bool logged_in() const { return logged_in_; }
    // The account's characters; shared with character selection, which changes it in place.
    std::vector<Json>& characters() { return characters_; }

    // The first failing login check's message, nothing when both texts pass.
    static std::optional<std::string> check_login(const std::string& username, const std::string& password);
    // The saved user name (trimmed), empty when the file is missing or unreadable.
    static std::string read_saved_username();
    // Replaces the saved user name file's content with the trimmed user name.
    static void save_username(const std::string& username);

    const std::string& username_text() const { return username_text_; }
    std::size_t password_length() const;
    const std::string& active_field() const { return active_field_; }
    int focus_index() const { return focus_index_; }
    const std::vector<std::string>& focus_order() const { return focus_order_; }
    const RectLayout& layout() const { return layout_; }
    void draw();

    // A message for the player, shown until the input changes or a login is tried (the sign-up
    // form's "Account created" comes this way).
    void show_message(std::string text, MessageLine::Tone tone) { message_.show(std::move(text), tone); }
    const MessageLine& message() const { return message_; }
    // Whether the screen is waiting for the server, and what it shows meanwhile.
    bool waiting() const { return wait_.waiting(); }
    std::string waiting_label() const { return wait_.label(); }
    // The connection's state line ("" when the server was reachable at the last attempt).
    std::string connection_line() const;
    // The area under the login picture where the message or the busy indicator goes.
    SDL_Rect message_area() const;

private:
    struct Shared;  // what the message handler may touch, kept alive by the handler itself
    void _load_layout(double k, int font_px);
    // The backdrop scaled to `background_size_`.
    void _load_background();
    // Puts this screen's message handler on the connection.
    void _install_handler();
    // Returns a result when an event ends the screen.
    std::optional<ScreenResult> _handle_event(const SDL_Event& e);
    std::optional<ScreenResult> _handle_reply(const Json& message);
    void _attempt_login();
    void _end_of_wait(const ServerWait::Outcome& outcome);
    void _input_changed() { message_.clear(); }
    std::string* _active_text();

    Window& window_;
    GameClient& client_;
    std::shared_ptr<Shared> shared_;
    FrameHook frame_hook_;
    // Pads move between the fields; typing needs a keyboard, which the screen says.
    PadSession pads_;

    bool logged_in_ = false;
    std::vector<Json> characters_;
    std::string username_text_;
    std::string password_text_;
    std::vector<std::string> focus_order_{"username", "password", "login_btn", "signup_btn"};
    int focus_index_ = 0;
    std::string active_field_ = "username";

    SurfacePtr background_;
    SDL_Point background_size_{0, 0};
    RectLayout layout_;
    Font font_;
    Font message_font_;
    CursorBlink cursor_;
    ServerWait wait_;
    MessageLine message_;
};

}  // namespace vd
