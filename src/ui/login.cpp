/*
 * Runs the login screen as one loop that redraws when its rest clock is due, takes server replies,
 * polls a background login wait and handles pad, keyboard and mouse events. The connection's
 * message handler passes replies in through the shared PendingReply. A login attempt first checks
 * the trimmed texts and then starts a ServerWait that calls client.login. The answer arrives
 * separately, as "login_failed" or "character_list". A character list marks the session logged in
 * and saves the user name. It then runs character creation when the list is empty, followed by
 * character selection, whose record or "menu" ends the screen.
 */
#include "ui/login.h"

#include "common/peer_text.h"
#include "common/print_line.h"
#include "core/clock.h"
#include "core/config.h"
#include "core/user_files.h"
#include "gfx/frame_clock.h"
#include "gfx/image.h"
#include "gfx/raster.h"
#include "gfx/window.h"
#include "ui/keyboard_hint.h"
#include "network/game_client.h"
#include "ui/character_creation.h"
#include "ui/busy_indicator.h"
#include "ui/character_selection.h"
#include "ui/connection_line.h"
#include "ui/field_painter.h"
#include "ui/screen_rest.h"
#include "ui/screen_text.h"
#include "ui/text_edit.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vd {

const char* const Login::SAVED_USERNAME_FILE = "saved_username.txt";

namespace {

const std::vector<MaskField>& login_colours() {
    // A function-local static: it is built on the first call and the same table is returned by
    // reference every time after.
    static const std::vector<MaskField> table{
        {"username", {0, 0, 255}},
        {"password", {0, 255, 255}},
        {"signup_btn", {0, 255, 0}},
        {"login_btn", {255, 0, 0}},
    };
    return table;
}

}  // namespace

// The handler lambda holds its own shared_ptr copy of this block, so writing into it stays valid
// even if the Login is gone while the client still keeps that handler.
struct Login::Shared {
    // Stays false until the constructor's last step, so any reply that arrives while the screen is
    // still loading is dropped by the handler.
    std::atomic<bool> ready{false};
    PendingReply reply;
};

Login::Login(Window& window, GameClient& client)
    : window_(window), client_(client), shared_(std::make_shared<Shared>()), layout_(login_colours(), 0),
      cursor_(now_seconds()), wait_(client) {
    _install_handler();
    _load_layout(LAYOUT_K, FONT_PX);
    username_text_ = read_saved_username();
    // Restarted after the layout, fonts and file are loaded, so the blink phase counts from when
    // the screen is ready rather than from before loading.
    cursor_.reset(now_seconds());
    shared_->ready = true;
}

Login::~Login() = default;

void Login::_install_handler() {
    std::shared_ptr<Shared> shared = shared_;
    // Only the two actions this screen acts on are kept. Every other message is dropped.
    // Exceptions are printed here so they do not leave the handler on the client's side.
    client_.set_on_message([shared](const Message& message) {
        try {
            if (!shared->ready.load()) return;
            const std::string action = string_or(message, "action", "");
            // A second reply before run() takes the first one replaces it, because PendingReply
            // keeps one.
            if (action == "login_failed" || action == "character_list") shared->reply.set(message);
        } catch (const std::exception& e) {
            print_line(std::string("[!] Login on_message error: ") + e.what());
        }
    });
}

// Without a window surface the configured size stands in. The message font follows the height with
// a 16 px floor: h=720 gives 720/45=16, and h=1080 gives 24.
void Login::_load_layout(double k, int font_px) {
    SDL_Surface* screen = window_.surface();
    const int w = screen ? screen->w : config().SCREEN_WIDTH;
    const int h = screen ? screen->h : config().SCREEN_HEIGHT;
    background_size_ = {w, h};
    // Must come after background_size_ is set just above, since _load_background scales to that
    // size.
    _load_background();
    SurfacePtr picture = load_asset_or_report("images/ui/login_window.png");
    SurfacePtr mask = load_asset_or_report("images/ui/login_window_mask.png");
    layout_.layout(picture.get(), mask.get(), w, h, k);
    font_ = Font::system(config().FONT_NAME, font_px);
    message_font_ = Font::system(config().FONT_NAME, std::max(16, h / 45));
}

// Scales to background_size_, which only _load_layout sets. A missing asset leaves background_
// null, and draw then skips it.
void Login::_load_background() {
    SurfacePtr bg = load_asset_or_report("images/ui/menu_bg.png");
    background_ = bg ? smooth_scale(bg.get(), background_size_.x, background_size_.y) : nullptr;
}

// Reloads the layout, fonts and backdrop at the new window size with a larger factor and font.
void Login::rescale_ui() { _load_layout(RESCALED_K, RESCALED_FONT_PX); }

std::size_t Login::password_length() const { return TextEdit::length(password_text_); }

// Checks run in this order and the first failure wins. For example, "bob" with an empty password
// reports the username length, not the empty password. Lengths are counted after trimming, as
// TextEdit::length counts them.
std::optional<std::string> Login::check_login(const std::string& username, const std::string& password) {
    const std::string user = TextEdit::trim(username);
    const std::string pass = TextEdit::trim(password);
    if (user.empty()) return "Username cannot be empty";
    if (TextEdit::length(user) < MIN_LENGTH) return "Username must be at least 6 characters";
    if (pass.empty()) return "Password cannot be empty";
    if (TextEdit::length(pass) < MIN_LENGTH) return "Password must be at least 6 characters";
    return std::nullopt;
}

// A missing file and a failed read both give an empty name, so the field simply starts blank.
std::string Login::read_saved_username() {
    std::ifstream in(user_file_path(SAVED_USERNAME_FILE), std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return {};
    return TextEdit::trim(text.str());
}

// Failures are printed and swallowed, so a failed save never interrupts a successful login.
void Login::save_username(const std::string& username) {
    namespace fs = std::filesystem;
    try {
        const fs::path path(user_file_path(SAVED_USERNAME_FILE));
        // Creates the folder so that the first save in a fresh user folder can open the file. Any
        // filesystem error is caught below.
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("cannot open " + path.string() + " for writing");
        out << TextEdit::trim(username);
        // Flushing before the check makes a write error show in the stream state now rather than
        // being lost at close.
        out.flush();
        if (!out) throw std::runtime_error("cannot write " + path.string());
    } catch (const std::exception& e) {
        print_line(std::string("Failed to save username: ") + e.what());
    }
}

// Layers are drawn back to front: backdrop, picture, focus highlight, fields, then the message or
// busy indicator, the connection line and the keyboard hint. The password is drawn only through
// TextEdit::hidden.
void Login::draw() {
    SDL_Surface* screen = window_.surface();
    if (!screen) return;
    if (background_) blit(background_.get(), screen, 0, 0);
    layout_.draw_picture(screen);
    if (const SDL_Rect* r = layout_.rect(active_field_)) FieldPainter::draw_highlight(screen, *r);
    // Gives the blink state for this frame. The caret appears only in the active field.
    const bool cursor_on = cursor_.update(now_seconds());
    if (const SDL_Rect* r = layout_.rect("username"))
        FieldPainter::draw_text_field(screen, font_, *r, username_text_, cursor_on && active_field_ == "username");
    if (const SDL_Rect* r = layout_.rect("password"))
        FieldPainter::draw_text_field(screen, font_, *r, TextEdit::hidden(password_text_),
                                      cursor_on && active_field_ == "password");
    const SDL_Rect area = message_area();
    // While a login wait runs, the busy indicator takes the message's place in the same area.
    if (wait_.waiting()) BusyIndicator::draw(screen, message_font_, wait_.label(), area, wait_.seconds());
    else message_.draw(screen, message_font_, area);
    ConnectionLine::draw(screen, message_font_, client_);
    KeyboardHint::draw(screen, pads_);
    window_.present();
}

// Worked example: w=1280, h=720, a 600x400 picture at y=100 and a font height of 20. This gives
// width=min(1264, max(600, 640))=640, x=320, top=508, bottom=676 and height 168.
SDL_Rect Login::message_area() const {
    SDL_Surface* screen = window_.surface();
    const int w = screen ? screen->w : config().SCREEN_WIDTH;
    const int h = screen ? screen->h : config().SCREEN_HEIGHT;
    const SDL_Point pos = layout_.picture_pos();
    const int picture_h = layout_.picture() ? layout_.picture()->h : 0;
    const int picture_w = layout_.picture() ? layout_.picture()->w : w;
    // Under the picture, as wide as it (but at least half the window), above the connection line.
    const int width = std::min(w - 16, std::max(picture_w, w / 2));
    const int top = pos.y + picture_h + 8;
    const int bottom = h - message_font_.height() - 24;
    // A picture reaching the bottom gives height 0, and MessageLine::draw then draws nothing.
    return SDL_Rect{(w - width) / 2, top, width, std::max(0, bottom - top)};
}

std::string Login::connection_line() const { return ConnectionLine::text(client_); }

ScreenResult Login::run() {
    // Whatever ran since (play, other screens) has put its own handler in; the replies of this
    // screen must reach it again, or a player with no characters left could never log in.
    _install_handler();
    // The backdrop (a picture of the window's size) is held only while the screen shows: the login
    // outlives it for the whole session.
    if (!background_) _load_background();
    // Resets background_ on every way out of run, including the returns inside the loop and
    // unwinding from an exception.
    struct ReleaseOnReturn {
        SurfacePtr& picture;
        ~ReleaseOnReturn() { picture.reset(); }
    } release{background_};
    FrameClock clock;
    ScreenRest rest;
    for (;;) {
        // Schedules a wake-up for the caret's next blink, so it keeps blinking while there is no
        // input.
        rest.wake_at(cursor_.next_change());
        if (rest.due()) draw();
        // Replies are taken once per frame, before events, and any of them may end the screen.
        if (std::optional<Json> reply = shared_->reply.take()) {
            rest.wake();
            if (auto result = _handle_reply(*reply)) return *result;
        }
        if (std::optional<ServerWait::Outcome> outcome = wait_.poll()) {
            rest.wake();
            // Only a wait that ended without a reply produces text here. A reply arrives through
            // the handler instead.
            _end_of_wait(*outcome);
        }
        // The busy indicator turns while a wait runs.
        if (wait_.waiting()) rest.wake();
        if (frame_hook_) frame_hook_("Login");
        SDL_Event e;
        // Drains the queued events. The first one that ends the screen returns at once and leaves
        // the rest queued.
        while (pads_.poll_menu_event(e)) {
            rest.wake();
            if (auto result = _handle_event(e)) return *result;
        }
        // Caps the loop at the configured frame rate.
        clock.tick(config().FPS);
    }
}

// Both actions cancel the wait. Any other action, and every path that returns nullopt, keeps the
// login screen running.
std::optional<ScreenResult> Login::_handle_reply(const Json& message) {
    const std::string action = string_or(message, "action", "");
    if (action == "login_failed") {
        const std::string reason = string_or(message, "reason", "Unknown");
        print_line("Login failed: " + printable(reason));
        wait_.cancel();  // the refusal is the answer: the connection's own wait runs on unseen
        message_.show("Login failed: " + ScreenText::from_server(reason));
        return std::nullopt;
    }
    if (action != "character_list") return std::nullopt;
    wait_.cancel();
    message_.clear();
    // A missing "characters" field counts as an empty list and leads to character creation.
    Json list = array_or_empty(message, "characters");
    characters_.assign(list.begin(), list.end());
    logged_in_ = true;
    // The name is saved only once the server has sent the character list. save_username trims it.
    save_username(username_text_);
    if (characters_.empty()) {
        // Creation runs its own nested loop. If it ends without a character, the login screen
        // shows again.
        CharacterCreation creation(window_, client_);
        creation.set_frame_hook(frame_hook_);
        std::optional<Json> created = creation.run();
        if (!created) return std::nullopt;
        characters_.assign(1, *created);
    }
    CharacterSelection selection(window_, characters_, client_);
    selection.set_frame_hook(frame_hook_);
    // Selection runs nested and may change characters_ in place. Only a record or "menu" ends this
    // screen. Anything else returns to login.
    ScreenResult chosen = selection.run();
    if (chosen.has_record()) return ScreenResult::of_record(*chosen.record);
    if (chosen.word == "menu") return ScreenResult::of_word("menu");
    return std::nullopt;
}

// Null when a button is focused, so Backspace on a button changes nothing.
std::string* Login::_active_text() {
    if (active_field_ == "username") return &username_text_;
    if (active_field_ == "password") return &password_text_;
    return nullptr;
}

void Login::_attempt_login() {
    // One attempt at a time: the screen already shows that it waits for this one.
    if (wait_.waiting()) return;
    if (auto problem = check_login(username_text_, password_text_)) {
        print_line(*problem);
        message_.show(*problem);
        return;
    }
    // The trimmed name is what is logged and sent. The password is trimmed the same way below.
    const std::string user = TextEdit::trim(username_text_);
    print_line("Login clicked: " + user);
    message_.clear();
    GameClient& client = client_;
    // The lambda captures copies of both texts, so the wait does not read the fields, which the
    // player may edit while it runs.
    wait_.start("Logging in\xE2\x80\xA6", [&client, user, password = TextEdit::trim(password_text_)] {
        return client.login(user, password);
    });
}

void Login::_end_of_wait(const ServerWait::Outcome& outcome) {
    // After a reply there is nothing to say: the character list reaches the screen through its handler.
    if (std::optional<std::string> text = ServerWait::failure_text(outcome, client_)) message_.show(*text);
}

// focus_order_ is never changed here, so n is 4. Moving Up from index 0 gives (0-1+4)%4=3, which
// is signup_btn.
std::optional<ScreenResult> Login::_handle_event(const SDL_Event& e) {
    const int n = static_cast<int>(focus_order_.size());
    if (e.type == SDL_QUIT) return ScreenResult::none();
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) return ScreenResult::none();
    // Typed text goes only to the active text field. It is capped at 10 and 22 and filtered by
    // TextEdit::printable. Any change clears the message.
    if (e.type == SDL_TEXTINPUT) {
        bool changed = false;
        if (active_field_ == "username")
            changed = TextEdit::append(username_text_, e.text.text, USERNAME_LIMIT, TextEdit::printable);
        else if (active_field_ == "password")
            changed = TextEdit::append(password_text_, e.text.text, PASSWORD_LIMIT, TextEdit::printable);
        if (changed) _input_changed();
        return std::nullopt;
    }
    if (e.type == SDL_KEYDOWN) {
        switch (e.key.keysym.sym) {
            case SDLK_ESCAPE:
                // Escape first stops a wait; the screen stays, ready for another try.
                if (wait_.waiting()) {
                    wait_.cancel();
                    message_.show("Login cancelled.", MessageLine::Tone::info);
                    return std::nullopt;
                }
                return ScreenResult::none();
            case SDLK_TAB:
                // focus_index_, not active_field_, decides the target. Mouse clicks change only
                // active_field_, so Tab may jump from a clicked field to the one at the stored
                // index.
                if (active_field_ == "username" || active_field_ == "password") focus_index_ = (focus_index_ + 1) % 2;
                active_field_ = focus_order_[static_cast<std::size_t>(focus_index_)];
                break;
            case SDLK_DOWN:
                focus_index_ = (focus_index_ + 1) % n;
                active_field_ = focus_order_[static_cast<std::size_t>(focus_index_)];
                break;
            case SDLK_UP:
                focus_index_ = (focus_index_ - 1 + n) % n;
                active_field_ = focus_order_[static_cast<std::size_t>(focus_index_)];
                break;
            case SDLK_BACKSPACE:
                if (std::string* text = _active_text(); text && !text->empty()) {
                    TextEdit::remove_last(*text);
                    _input_changed();
                }
                break;
            // Enter on signup_btn opens sign-up. Enter anywhere else, text fields included, tries
            // to log in.
            case SDLK_RETURN:
            case SDLK_KP_ENTER:
                if (active_field_ == "signup_btn") return ScreenResult::of_word("signup");
                _attempt_login();
                break;
            default: break;
        }
        return std::nullopt;
    }
    if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
        // Every field under the point is handled in hit order and the last one stays active. A
        // click outside all fields keeps the current focus.
        for (const std::string& field : layout_.hits(e.button.x, e.button.y)) {
            active_field_ = field;
            if (field == "login_btn") _attempt_login();
            if (field == "signup_btn") return ScreenResult::of_word("signup");
        }
    }
    return std::nullopt;
}

}  // namespace vd
