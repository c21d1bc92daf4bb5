#pragma once
// The sign-up form: six text fields and two buttons laid out by a colour mask. Submitting checks
// the input and sends "signup" from a worker thread so that the window stays responsive.
#include "common/json_util.h"
#include "gfx/font.h"
#include "ui/cursor_blink.h"
#include "input/pad_session.h"
#include "ui/frame_hook.h"
#include "ui/message_line.h"
#include "ui/pending_reply.h"
#include "ui/rect_layout.h"
#include "ui/server_wait.h"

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
    // The field a rule's message is about ("first_name" ... "confirm_password").
    static std::string field_of(const std::string& problem, const Form& form);
    // The "signup" message: names, user name and address trimmed, passwords as typed.
    static Json signup_message(const Form& form);
    // The sending line: every field of the message except the two passwords.
    static std::string sending_line(const Json& message);
    // What a submission's worker does: validate, connect when needed, print, send and wait. The
    // reply that ended the wait, or nothing.
    static std::optional<Json> submit(GameClient& client, const Form& form);

    void draw();
    const std::string& active_field() const { return active_field_; }
    int focus_index() const { return focus_index_; }
    const std::map<std::string, std::string>& text_values() const { return text_values_; }
    const RectLayout& layout() const { return layout_; }
    // Workers of this form that have not finished yet.
    int running_workers() const { return workers_->load(); }

    // The message about the form as a whole (refusal, no answer, server unreachable).
    const MessageLine& message() const { return message_; }
    // The field whose rule failed, and the rule's message beside it; "" when none.
    const std::string& field_problem_field() const { return problem_field_; }
    const MessageLine& field_message() const { return field_message_; }
    bool waiting() const { return wait_.waiting(); }
    std::string waiting_label() const { return wait_.label(); }
    // Whether run() ended because the server created the account.
    bool account_created() const { return account_created_; }
    // Where the message about a field is drawn: beside it, outside the picture (on the left for a
    // field with another one to its right), or under it when the window leaves no room there.
    SDL_Rect field_message_area(const std::string& field) const;
    // Whether that message goes on the left of the picture (drawn against the picture's edge).
    bool field_message_on_left(const std::string& field) const;
    // Where the form's message and the busy indicator go: under the buttons, on the picture.
    SDL_Rect message_area() const;

private:
    struct Shared {
        PendingReply reply;
    };
    std::optional<std::optional<std::string>> _handle_event(const SDL_Event& e);
    void _start_creation();
    void _end_of_wait(const ServerWait::Outcome& outcome);
    // A reply the handler kept; true when the form is done.
    bool _handle_reply(const Json& reply);
    void _input_changed();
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
    Font message_font_;
    CursorBlink cursor_;
    ServerWait wait_;
    MessageLine message_;
    MessageLine field_message_;
    std::string problem_field_;
    bool account_created_ = false;
};

}  // namespace vd
