#pragma once
// The sign-up form: six text fields and two buttons laid out by a colour mask. Submitting checks
// the input and sends "signup" from a worker thread so that the window stays responsive.
#include "common/json_util.h"
#include "gfx/font.h"
#include "ui/cursor_blink.h"
#include "input/pad_session.h"
#include "ui/frame_hook.h"
#include "ui/pending_reply.h"
#include "ui/rect_layout.h"

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vd {

class GameClient;
class Window;

class UserCreation {
public:
    static constexpr double LAYOUT_K = 1.0;
    static constexpr int FONT_PX = 24;
    static constexpr std::size_t USERNAME_LIMIT = 12;
    static constexpr std::size_t FIELD_LIMIT = 22;

    // The six texts of one submission, by field name.
    using Form = std::map<std::string, std::string>;

    UserCreation(Window& window, GameClient& client);

    // "login" when the account was created or Cancel was used; nothing on Escape or window close.
    std::optional<std::string> run();
    void set_frame_hook(FrameHook hook) { frame_hook_ = std::move(hook); }

    // The first failing rule's message, nothing when the form passes.
    static std::optional<std::string> validate(const Form& form);
    // The "signup" message: names, user name and address trimmed, passwords as typed.
    static Json signup_message(const Form& form);
    // The sending line: every field of the message except the two passwords.
    static std::string sending_line(const Json& message);
    // What a submission's worker does: validate, connect when needed, print, send and wait.
    static void submit(GameClient& client, const Form& form);

    void draw();
    const std::string& active_field() const { return active_field_; }
    int focus_index() const { return focus_index_; }
    const std::map<std::string, std::string>& text_values() const { return text_values_; }
    const RectLayout& layout() const { return layout_; }
    // Workers of this form that have not finished yet.
    int running_workers() const { return workers_->load(); }

private:
    struct Shared {
        PendingReply reply;
    };
    std::optional<std::optional<std::string>> _handle_event(const SDL_Event& e);
    void _start_creation();
    bool _is_text_field(const std::string& field) const;

    Window& window_;
    GameClient& client_;
    FrameHook frame_hook_;
    // Pads move between the fields; typing needs a keyboard, which the screen says.
    PadSession pads_;
    std::shared_ptr<Shared> shared_;
    std::shared_ptr<std::atomic<int>> workers_;

    std::vector<std::string> fields_{"first_name", "last_name", "username", "email", "password", "confirm_password"};
    std::vector<std::string> buttons_{"sign_up_btn", "cancel_btn"};
    std::vector<std::string> focus_order_;
    int focus_index_ = 0;
    std::string active_field_ = "first_name";
    std::map<std::string, std::string> text_values_;

    RectLayout layout_;
    Font font_;
    CursorBlink cursor_;
};

}  // namespace vd
