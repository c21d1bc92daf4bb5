/*
 * Drives the sign-up form. The constructor lays the picture out by a colour mask keyed by field
 * names. run() loops through drawing, taking a kept server reply, polling the server wait and
 * handling events until a result comes. While run() is active, the client's message handler is
 * replaced by one that keeps signup_ok and signup_failed for the form and passes every other
 * message to the previous handler, which is restored on exit. Sign Up validates on the UI thread,
 * then a ServerWait worker runs submit() on a copy of the texts.
 */
#include "ui/user_creation.h"

#include "common/peer_text.h"
#include "common/print_line.h"
#include "core/clock.h"
#include "core/config.h"
#include "core/resource_path.h"
#include "gfx/frame_clock.h"
#include "gfx/image.h"
#include "gfx/window.h"
#include "ui/keyboard_hint.h"
#include "network/game_client.h"
#include "ui/busy_indicator.h"
#include "ui/field_painter.h"
#include "ui/screen_text.h"
#include "ui/text_edit.h"

#include <algorithm>

namespace vd {
namespace {

// Maps each field and button name to the colour that marks its area in the mask picture; the
// static is built once.
const std::vector<MaskField>& signup_colours() {
    static const std::vector<MaskField> table{
        {"first_name", {0, 0, 255}},      {"last_name", {0, 255, 255}},       {"username", {0, 255, 0}},
        {"email", {255, 0, 255}},         {"password", {255, 255, 0}},        {"confirm_password", {255, 128, 0}},
        {"sign_up_btn", {0, 255, 128}},   {"cancel_btn", {255, 0, 0}},
    };
    return table;
}

// A missing field reads as empty, so validate and signup_message accept partial forms.
std::string field(const UserCreation::Form& form, const char* name) {
    auto it = form.find(name);
    return it == form.end() ? std::string() : it->second;
}

bool username_chars_ok(const std::string& name) {
    // Counts bytes and allows only ASCII letters, digits and underscore; any non-ASCII byte fails.
    if (name.size() < 3 || name.size() > 12) return false;
    for (unsigned char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

// One or more characters other than "@", "@", one or more other than "@", ".", one or more other
// than "@"; what follows such a beginning is not examined.
bool email_ok(const std::string& email) {
    std::size_t i = 0;
    const std::size_t n = email.size();
    std::size_t local = 0;
    while (i < n && email[i] != '@') ++i, ++local;
    // local counts bytes before the first "@"; an empty local part or no "@" at all fails.
    if (local == 0 || i >= n) return false;
    ++i;  // "@"
    // The domain part: at least one non-"@" before some ".", then one non-"@" after it.
    const std::size_t domain_start = i;
    while (i < n && email[i] != '@') {
        if (email[i] == '.' && i > domain_start && i + 1 < n && email[i + 1] != '@') return true;
        ++i;
    }
    return false;
}

}  // namespace

UserCreation::UserCreation(Window& window, GameClient& client)
    : window_(window), client_(client), shared_(std::make_shared<Shared>()),
      workers_(std::make_shared<std::atomic<int>>(0)), layout_(signup_colours(), 1), cursor_(now_seconds()),
      wait_(client, ServerWait::Order::each_on_its_own) {
    // Tab cycles through the six fields and then the two buttons, in this order.
    focus_order_ = fields_;
    focus_order_.insert(focus_order_.end(), buttons_.begin(), buttons_.end());
    // Only fields get entries here; _is_text_field tells fields from buttons by this map.
    for (const std::string& f : fields_) text_values_[f] = "";
    SDL_Surface* screen = window_.surface();
    // Without a window surface, the layout uses the configured size.
    const int w = screen ? screen->w : config().SCREEN_WIDTH;
    const int h = screen ? screen->h : config().SCREEN_HEIGHT;
    SurfacePtr picture = load_asset_or_report("images/ui/signup_window.png");
    SurfacePtr mask = load_asset_or_report("images/ui/signup_window_mask.png");
    layout_.layout(picture.get(), mask.get(), w, h, LAYOUT_K);
    font_ = Font::from_file(get_asset_path("fonts/UncialAntiqua-Regular.ttf"), FONT_PX);
    // The message font scales with the window height but never drops below 14 px; at 1080 px high
    // it is 24.
    message_font_ = Font::system(config().FONT_NAME, std::max(14, h / 45));
}

std::optional<std::string> UserCreation::validate(const Form& form) {
    // Names, user name and address are judged trimmed; the password is taken as typed, so spaces
    // in it count.
    const std::string first = TextEdit::trim(field(form, "first_name"));
    const std::string last = TextEdit::trim(field(form, "last_name"));
    const std::string user = TextEdit::trim(field(form, "username"));
    const std::string email = TextEdit::trim(field(form, "email"));
    const std::string password = field(form, "password");
    // Only the first failing rule is reported, and field_of relies on the exact wording of these
    // messages.
    if (first.empty() || last.empty()) return "First/Last name cannot be empty";
    if (user.empty() || TextEdit::length(user) < 6) return "Username must be at least 6 characters";
    if (!username_chars_ok(user)) return "Username must be 3-12 chars, letters/numbers/_ only";
    if (email.empty() || !email_ok(email)) return "Invalid email";
    if (password.empty() || TextEdit::length(password) < 6) return "Password must be at least 6 characters";
    if (password != field(form, "confirm_password")) return "Passwords do not match";
    return std::nullopt;
}

std::string UserCreation::field_of(const std::string& problem, const Form& form) {
    // rfind from position 0 only tests whether the message starts with the prefix.
    if (problem.rfind("First/Last", 0) == 0)
        return TextEdit::trim(field(form, "first_name")).empty() ? "first_name" : "last_name";
    if (problem.rfind("Username", 0) == 0) return "username";
    if (problem == "Invalid email") return "email";
    // Tested before the "Password" prefix, which this message also starts with.
    if (problem == "Passwords do not match") return "confirm_password";
    if (problem.rfind("Password", 0) == 0) return "password";
    // An unknown message gives "", which marks no field.
    return "";
}

Json UserCreation::signup_message(const Form& form) {
    Json data{{"first_name", TextEdit::trim(field(form, "first_name"))},
              {"last_name", TextEdit::trim(field(form, "last_name"))},
              {"username", TextEdit::trim(field(form, "username"))},
              {"email", TextEdit::trim(field(form, "email"))},
              {"password", field(form, "password")},
              {"confirm_password", field(form, "confirm_password")}};
    return Json{{"action", "signup"}, {"data", data}};
}

std::string UserCreation::sending_line(const Json& message) {
    Json shown = object_or_empty(message, "data");
    // Both passwords are removed from the copy before printing, so the log line leaves them out.
    shown.erase("password");
    shown.erase("confirm_password");
    return "[\u2192] Sending signup data: " + shown.dump();
}

std::optional<Json> UserCreation::submit(GameClient& client, const Form& form) {
    // submit checks the rules itself, so any caller gets validation first.
    if (auto problem = validate(form)) {
        print_line("[!] Validation failed: " + *problem);
        return std::nullopt;
    }
    if (!client.connected()) {
        print_line("[*] Connecting to server...");
        try {
            // A failed connect is printed and ends the submission with no reply rather than
            // throwing.
            client.connect();
        } catch (const std::exception& e) {
            print_line(std::string("[!] Cannot connect: ") + e.what());
            return std::nullopt;
        }
    }
    const Json message = signup_message(form);
    print_line(sending_line(message));
    return client.request(message, std::string("signup_ok"), 5.0);
}

void UserCreation::_start_creation() {
    // The rules are checked here too, so that the message can stand beside its field at once.
    if (auto problem = validate(text_values_)) {
        print_line("[!] Validation failed: " + *problem);
        // The failing field gets the message beside it, and the form-wide message is cleared so
        // the two don't show together.
        problem_field_ = field_of(*problem, text_values_);
        field_message_.show(*problem);
        message_.clear();
        return;
    }
    _input_changed();
    // The worker captures the client pointer, a copy of the texts and the shared counter, not
    // this, so edits made during the wait don't change what is sent.
    GameClient* client = &client_;
    std::shared_ptr<std::atomic<int>> workers = workers_;
    // The counter goes up before start and comes down in the worker after submit, so
    // running_workers counts the submissions still in flight.
    ++*workers;
    wait_.start("Creating your account\xE2\x80\xA6", [client, copy = text_values_, workers] {
        std::optional<Json> reply;
        try {
            reply = submit(*client, copy);
        } catch (const std::exception& e) {
            print_line(std::string("[!] Signup error: ") + e.what());
        }
        --*workers;
        return reply;
    });
}

void UserCreation::_input_changed() {
    message_.clear();
    field_message_.clear();
    problem_field_.clear();
}

// Only a failure outcome produces text; failure_text decides which outcomes those are.
void UserCreation::_end_of_wait(const ServerWait::Outcome& outcome) {
    // After a reply there is nothing to say: "signup_ok" reaches the form through its handler.
    if (std::optional<std::string> text = ServerWait::failure_text(outcome, client_)) message_.show(*text);
}

bool UserCreation::_handle_reply(const Json& reply) {
    // Any kept reply ends the wait, whether it accepts or refuses.
    wait_.cancel();
    if (string_or(reply, "action", "") == "signup_ok") {
        print_line("[+] Account created successfully!");
        // run() returns "login" when this returns true.
        account_created_ = true;
        return true;
    }
    const std::string reason = string_or(reply, "reason", "");
    print_line("[!] Signup failed: " + printable(reason));
    // An empty reason becomes "no reason given". The server's text goes through
    // ScreenText::from_server for the screen, while the log uses printable.
    message_.show("Sign-up failed: " + (reason.empty() ? std::string("no reason given") : ScreenText::from_server(reason)));
    return false;
}

bool UserCreation::field_message_on_left(const std::string& f) const {
    const SDL_Rect* r = layout_.rect(f);
    if (!r) return false;
    for (const std::string& other : fields_) {
        const SDL_Rect* o = layout_.rect(other);
        // Another field to the right of this one that overlaps it vertically puts the message on
        // the left side.
        if (o && other != f && o->x > r->x && o->y < r->y + r->h && o->y + o->h > r->y) return true;
    }
    return false;
}

SDL_Rect UserCreation::field_message_area(const std::string& f) const {
    const SDL_Rect* r = layout_.rect(f);
    if (!r) return message_area();
    SDL_Surface* screen = window_.surface();
    const int w = screen ? screen->w : config().SCREEN_WIDTH;
    const int picture_x = layout_.picture_pos().x;
    const int picture_right = picture_x + (layout_.picture() ? layout_.picture()->w : 0);
    // With a 1280 px window and the picture's right edge at 1000, the room is min(1280-1000-20,
    // 420) = 260, which is at least 200, so the message sits at x 1010 and is 260 wide. With less
    // room, it goes 2 px under the field, at the field's width.
    constexpr int GAP = 10, MIN_ROOM = 200, MAX_WIDTH = 420;
    // Three lines of the message font, plus padding above and below.
    const int h = message_font_.height() * 3 + 2 * MessageLine::PAD;
    if (field_message_on_left(f)) {
        const int room = std::min(picture_x - 2 * GAP, MAX_WIDTH);
        if (room >= MIN_ROOM) return SDL_Rect{picture_x - GAP - room, r->y, room, h};
    } else {
        const int room = std::min(w - picture_right - 2 * GAP, MAX_WIDTH);
        if (room >= MIN_ROOM) return SDL_Rect{picture_right + GAP, r->y, room, h};
    }
    return SDL_Rect{r->x, r->y + r->h + 2, r->w, h};
}

SDL_Rect UserCreation::message_area() const {
    SDL_Surface* screen = window_.surface();
    const int h = screen ? screen->h : config().SCREEN_HEIGHT;
    const SDL_Point pos = layout_.picture_pos();
    const int picture_w = layout_.picture() ? layout_.picture()->w : 0;
    int top = 0;
    // Starts 6 px under the lower of the two buttons (at 0 when neither has a rect), fills the
    // rest of the window height and is inset 8 px from each side of the picture.
    for (const char* b : {"sign_up_btn", "cancel_btn"})
        if (const SDL_Rect* r = layout_.rect(b)) top = std::max(top, r->y + r->h + 6);
    return SDL_Rect{pos.x + 8, top, std::max(0, picture_w - 16), std::max(0, h - top - 4)};
}

bool UserCreation::_is_text_field(const std::string& f) const { return text_values_.count(f) != 0; }

void UserCreation::draw() {
    SDL_Surface* screen = window_.surface();
    if (!screen) return;
    layout_.draw_picture(screen);
    if (const SDL_Rect* r = layout_.rect(active_field_)) FieldPainter::draw_highlight(screen, *r);
    // The blink state is updated once per frame and shows the caret only in the active field.
    const bool cursor_on = cursor_.update(now_seconds());
    for (const std::string& f : fields_) {
        const SDL_Rect* r = layout_.rect(f);
        if (!r) continue;
        const std::string& text = text_values_.at(f);
        // Password fields show one "*" per character, not per byte.
        const bool hidden = f == "password" || f == "confirm_password";
        FieldPainter::draw_text_field(screen, font_, *r, hidden ? TextEdit::hidden(text) : text,
                                      cursor_on && active_field_ == f);
    }
    if (!problem_field_.empty())
        field_message_.draw(screen, message_font_, field_message_area(problem_field_),
                            field_message_on_left(problem_field_) ? MessageLine::Align::right : MessageLine::Align::left);
    // While waiting, the busy indicator takes the message area in place of the form's message.
    if (wait_.waiting()) BusyIndicator::draw(screen, message_font_, wait_.label(), message_area(), wait_.seconds());
    else message_.draw(screen, message_font_, message_area());
    KeyboardHint::draw(screen, pads_);
    window_.present();
}

std::optional<std::string> UserCreation::run() {
    print_line("Active field: " + active_field_);
    int mx = 0, my = 0;
    SDL_GetMouseState(&mx, &my);
    print_line("Mouse pos: (" + std::to_string(mx) + ", " + std::to_string(my) + ")");
    // The previous handler is kept so that other messages still reach it, and it is put back when
    // run() ends.
    const MessageHandler previous = client_.on_message();
    std::shared_ptr<Shared> shared = shared_;
    client_.set_on_message([shared, previous](const Message& m) {
        try {
            const std::string action = string_or(m, "action", "");
            if (action == "signup_ok" || action == "signup_failed") {
                // Sign-up replies are stored for the loop below, which takes them after each draw.
                shared->reply.set(m);
            } else if (previous) {
                try {
                    previous(m);
                } catch (...) {
                }
            }
        } catch (const std::exception& e) {
            print_line(std::string("[!] UserCreation on_message error: ") + e.what());
        }
    });
    FrameClock clock;
    std::optional<std::string> result;
    for (;;) {
        draw();
        // A refusal returns false; the loop goes on and the form stays editable.
        if (std::optional<Json> reply = shared_->reply.take()) {
            if (_handle_reply(*reply)) {
                result = "login";
                break;
            }
        }
        if (std::optional<ServerWait::Outcome> outcome = wait_.poll()) _end_of_wait(*outcome);
        if (frame_hook_) frame_hook_("UserCreation");
        // Empty means keep going; an empty inner value means leave with no result; otherwise it
        // holds the next screen's name.
        std::optional<std::optional<std::string>> outcome;
        SDL_Event e;
        while (!outcome && pads_.poll_menu_event(e)) outcome = _handle_event(e);
        if (outcome) {
            result = *outcome;
            break;
        }
        clock.tick(config().FPS);
    }
    client_.set_on_message(previous);
    return result;
}

std::optional<std::optional<std::string>> UserCreation::_handle_event(const SDL_Event& e) {
    if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE))
        return std::optional<std::string>();
    if (e.type == SDL_TEXTINPUT) {
        // Text goes only into a focused text field. The user name is capped at 12 characters and
        // the others at 22, and non-printable characters are dropped.
        if (_is_text_field(active_field_) &&
            TextEdit::append(text_values_[active_field_], e.text.text,
                             active_field_ == "username" ? USERNAME_LIMIT : FIELD_LIMIT, TextEdit::printable))
            _input_changed();
        return std::nullopt;
    }
    if (e.type == SDL_KEYDOWN) {
        switch (e.key.keysym.sym) {
            case SDLK_ESCAPE:
                // Escape first stops a wait; the form stays as it is.
                if (wait_.waiting()) {
                    wait_.cancel();
                    message_.show("Stopped waiting for the server.", MessageLine::Tone::info);
                    return std::nullopt;
                }
                return std::optional<std::string>();
            case SDLK_TAB:
                // Wraps to the first field after the last button.
                focus_index_ = (focus_index_ + 1) % static_cast<int>(focus_order_.size());
                active_field_ = focus_order_[static_cast<std::size_t>(focus_index_)];
                break;
            case SDLK_BACKSPACE:
                // Removes a whole character, and clears any shown message only when something was
                // removed.
                if (_is_text_field(active_field_) && !text_values_[active_field_].empty()) {
                    TextEdit::remove_last(text_values_[active_field_]);
                    _input_changed();
                }
                break;
            case SDLK_RETURN:
            case SDLK_KP_ENTER:
                // Enter acts only on a focused button; in a text field it does nothing.
                if (active_field_ == "sign_up_btn") _start_creation();
                else if (active_field_ == "cancel_btn") return std::optional<std::string>("login");
                break;
            default: break;
        }
        return std::nullopt;
    }
    if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
        // Every rect under the pointer is visited in turn: each becomes the active field, Sign Up
        // starts a check or submission, and Cancel leaves at once.
        for (const std::string& f : layout_.hits(e.button.x, e.button.y)) {
            active_field_ = f;
            if (f == "sign_up_btn") _start_creation();
            if (f == "cancel_btn") return std::optional<std::string>("login");
        }
    }
    return std::nullopt;
}

}  // namespace vd
