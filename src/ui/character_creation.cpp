/*
 * Runs character creation in three steps: the player types a name the server must accept, picks a
 * gender, then browses hair folders on a large preview and asks the server to create the
 * character. run installs a handler that queues name_valid and character_created replies in a
 * mutex-guarded inbox and passes any other message to the previous handler. Each frame drains that
 * inbox, follows the ServerWait that sends on a worker, draws and handles events. awaiting_ and
 * awaiting_since_ track the one outstanding request, and the loop ends when a created record
 * arrives or the player leaves.
 */
#include "ui/character_creation.h"

#include "common/print_line.h"
#include "core/clock.h"
#include "core/config.h"
#include "core/resource_path.h"
#include "gfx/frame_clock.h"
#include "gfx/image.h"
#include "gfx/raster.h"
#include "gfx/window.h"
#include "ui/keyboard_hint.h"
#include "network/game_client.h"
#include "ui/busy_indicator.h"
#include "ui/floor_div.h"
#include "ui/screen_text.h"
#include "ui/text_edit.h"

#include <algorithm>
#include <filesystem>

namespace vd {
namespace {

void draw_text(SDL_Surface* target, const Font& font, const std::string& text, SDL_Color colour, int x, int y) {
    // Nothing is blitted when font.render yields no surface.
    if (SurfacePtr s = font.render(text, colour)) blit(s.get(), target, x, y);
}

}  // namespace

// The inbox sits behind a shared_ptr because run's handler closure keeps its own copy of it.
CharacterCreation::CharacterCreation(Window& window, GameClient& client)
    : window_(window), client_(client), inbox_(std::make_shared<Inbox>()), hair_folders_(list_hair_folders()),
      cursor_(now_seconds()), preview_(config().SCREEN_WIDTH, config().SCREEN_HEIGHT), wait_(client) {
    std::string error;
    const std::string path = get_asset_path("images/ui/character_creation_bg.png");
    bg_orig_ = load_image(path, &error);
    if (!bg_orig_) print_line("[!] Failed to load image: " + path + " - " + error);
    if (bg_orig_) background_ = smooth_scale(bg_orig_.get(), config().SCREEN_WIDTH, config().SCREEN_HEIGHT);
    font_ = Font::from_file(get_asset_path("fonts/cinzel.decorative-black.ttf"), FONT_PX);
    // Recording the size the background was scaled for stops draw from rescaling, and swapping the
    // font, on its first frame.
    drawn_size_ = {config().SCREEN_WIDTH, config().SCREEN_HEIGHT};
    message_font_ = Font::system(config().FONT_NAME, std::max(16, config().SCREEN_HEIGHT / 40));
}

// The ServerWait's own label wins while the send job runs. After the job is over, awaiting_ stays
// set until the reply comes, and the label follows what is awaited.
std::string CharacterCreation::waiting_label() const {
    if (!waiting()) return "";
    if (wait_.waiting()) return wait_.label();
    return awaiting_ == Awaiting::name_check ? "Checking the name\xE2\x80\xA6" : "Creating the character\xE2\x80\xA6";
}

std::vector<std::string> CharacterCreation::error_lines() const {
    SDL_Surface* screen = window_.surface();
    const int w = screen ? screen->w : config().SCREEN_WIDTH;
    // Wraps to the window width less 100 pixels, and never under 100 pixels.
    return error_msg_.empty() ? std::vector<std::string>{} : MessageLine::wrap(font_, error_msg_, std::max(100, w - 100));
}

std::vector<std::string> CharacterCreation::list_hair_folders() {
    namespace fs = std::filesystem;
    std::vector<std::string> folders;
    const std::string dir = resolve_case_insensitive(get_resource_path("client/assets/images/Characters/Hair"));
    std::error_code ec;
    // Any iteration error ends the loop quietly, so a missing folder gives an empty list; the hair
    // step and _send_create then use no hair.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code type_ec;
        // An entry whose type can't be read is skipped instead of ending the scan.
        if (it->is_directory(type_ec)) folders.push_back(it->path().filename().string());
    }
    // Sorting keeps each hair index on the same folder from run to run.
    std::sort(folders.begin(), folders.end());
    return folders;
}

void CharacterCreation::draw() {
    SDL_Surface* screen = window_.surface();
    if (!screen) return;
    const SDL_Point size{config().SCREEN_WIDTH, config().SCREEN_HEIGHT};
    // A changed configured size rescales the original background and switches to a system font of
    // 4% of the height, at least 20 px: 720 gives 28.
    if (size.x != drawn_size_.x || size.y != drawn_size_.y) {
        if (bg_orig_) background_ = smooth_scale(bg_orig_.get(), size.x, size.y);
        font_ = Font::system(config().FONT_NAME, std::max(20, static_cast<int>(size.y * 0.04)));
        drawn_size_ = size;
    }
    if (background_) blit(background_.get(), screen, 0, 0);
    if (state_ == "name") {
        draw_text(screen, font_, "Enter Character Name:", WHITE, 50, 100);
        draw_rect(screen, SDL_Rect{50, 150, 400, 40}, WHITE, 2);
        SurfacePtr name = font_.render(name_text_, WHITE);
        if (name) blit(name.get(), screen, 55, 155);
        if (cursor_.visible()) {
            // The caret sits 2 px after the rendered name, or at the box's left padding when the
            // name is empty.
            const int x = 55 + (name && !name_text_.empty() ? name->w : 0) + 2;
            fill_rect(screen, SDL_Rect{x, 155, 2, 31}, WHITE);
        }
        // A long reason wraps inside the window, line under line.
        int y = 200;
        for (const std::string& line : error_lines()) {
            draw_text(screen, font_, line, ERROR_COLOUR, 50, y);
            y += font_.height();
        }
    } else if (state_ == "gender") {
        draw_text(screen, font_, "Select Gender:", WHITE, 50, 100);
        for (std::size_t i = 0; i < gender_options_.size(); ++i) {
            SurfacePtr option = font_.render(gender_options_[i], i == gender_index_ ? CHOSEN : OTHER);
            if (option)
                blit(option.get(), screen, floor_div(screen->w, 2) - floor_div(option->w, 2), 200 + static_cast<int>(i) * 60);
        }
    } else {
        draw_text(screen, font_, "Select Hair Style:", WHITE, 50, 40);
        // The current choices go to the preview as an appearance object; hair_color is null and
        // the facing is only right or left.
        Json appearance{{"gender", gender_options_[gender_index_]}};
        if (!hair_folders_.empty()) appearance["hair"] = hair_folders_[hair_index_];
        appearance["hair_color"] = nullptr;
        appearance["direction"] = directions_[facing_index_];
        preview_.draw_preview(screen, appearance);
        if (!hair_folders_.empty()) draw_text(screen, font_, hair_folders_[hair_index_], OTHER, 50, screen->h - 80);
    }
    // The wait and the messages about requests: in the lower middle, clear of the preview's feet.
    const int area_w = std::min(screen->w - 16, std::max(360, screen->w / 2));
    // The area fits three message lines plus padding, sits 100 px above the bottom, and is at
    // least 360 px wide but never wider than the screen less 16.
    const int area_h = 3 * message_font_.height() + 2 * MessageLine::PAD;
    const SDL_Rect area{(screen->w - area_w) / 2, screen->h - area_h - 100, area_w, area_h};
    // While a request is out, the spinner takes the message line's place, turning from the moment
    // the request was sent.
    if (waiting()) BusyIndicator::draw(screen, message_font_, waiting_label(), area, now_seconds() - awaiting_since_);
    else message_.draw(screen, message_font_, area);
    if (state_ == "name") KeyboardHint::draw(screen, pads_);
    window_.present();
}

void CharacterCreation::_apply_replies() {
    std::deque<Json> messages;
    {
        // Swapping under the lock holds it only briefly; the replies are then applied in arrival
        // order without it.
        std::lock_guard lock(inbox_->mutex);
        messages.swap(inbox_->messages);
    }
    for (const Json& m : messages) {
        const std::string action = string_or(m, "action", "");
        if (action == "character_created") {
            // Only a character record can join the account's list: a reply without one is ignored
            // and the screen goes on waiting.
            const Json* c = find_field(m, "character");
            if (c && c->is_object()) {
                // Setting created_character_ makes run return this record after the current
                // frame's events.
                created_character_ = *c;
                awaiting_ = Awaiting::nothing;
            } else {
                print_line("[!] Character creation reply without a character record");
            }
        } else if (action == "name_valid") {
            const Json* ok = find_field(m, "ok");
            // Accepted means true, a nonzero number, or a non-empty string, array or object. A
            // null, false, zero, an empty value or a missing field means refused.
            const bool accepted = ok && ((ok->is_boolean() && ok->get<bool>()) ||
                                         (ok->is_number() && ok->get<double>() != 0.0) ||
                                         (ok->is_string() && !ok->get_ref<const std::string&>().empty()) ||
                                         ((ok->is_array() || ok->is_object()) && !ok->empty()));
            if (accepted) {
                error_msg_.clear();
                state_ = "gender";
            } else {
                // The reason goes through ScreenText::from_server before it is shown; without one,
                // "Invalid name" is used.
                error_msg_ = ScreenText::from_server(string_or(m, "reason", "Invalid name"));
            }
            // Only a name-check wait is cleared here, so a name reply that arrives during a
            // creation wait leaves that wait running.
            if (awaiting_ == Awaiting::name_check) awaiting_ = Awaiting::nothing;
        }
    }
}

void CharacterCreation::_send_create() {
    Json data{{"name", name_text_}, {"gender", gender_options_[gender_index_]}};
    // With no hair folders installed, hair is sent as null.
    data["hair"] = hair_folders_.empty() ? Json() : Json(hair_folders_[hair_index_]);
    data["hair_color"] = nullptr;
    if (!hair_folders_.empty()) print_line("Creating character: " + data.dump());
    _send(Json{{"action", "create_character"}, {"data", data}}, Awaiting::creation);
}

// Clearing the old message and stamping the time before the job starts makes the spinner and the
// patience limit both count from this send.
void CharacterCreation::_send(Json message, Awaiting what) {
    message_.clear();
    awaiting_ = what;
    awaiting_since_ = now_seconds();
    // The lambda captures the client through this local reference, not the screen, and owns the
    // moved-in message.
    GameClient& client = client_;
    // Sending may have to connect and log in again first: that happens on the worker. The job's
    // "reply" only says that the send is over; the answer comes through the handler.
    wait_.start(what == Awaiting::name_check ? "Checking the name\xE2\x80\xA6" : "Creating the character\xE2\x80\xA6",
                [&client, message = std::move(message)] {
                    client.send_json(message);
                    return std::optional<Json>(Json::object());
                });
}

void CharacterCreation::_follow_wait() {
    if (std::optional<ServerWait::Outcome> outcome = wait_.poll()) {
        // Only an unreachable server ends the wait here. Other endings leave awaiting_ set, and
        // the reply handler or the patience limit resolves it.
        if (outcome->ending == ServerWait::Ending::unreachable) {
            awaiting_ = Awaiting::nothing;
            message_.show(ScreenText::unreachable(client_.host(), client_.port()));
        }
    }
    // Patience counts only once the send job is over: a send at t = 0 still unanswered at t = 10.5
    // shows the hint. A later reply is still applied by _apply_replies.
    if (waiting() && !wait_.waiting() && now_seconds() - awaiting_since_ > ANSWER_PATIENCE) {
        awaiting_ = Awaiting::nothing;
        message_.show("No answer from the server yet. Press Return to ask again.");
    }
}

bool CharacterCreation::_handle_event(const SDL_Event& e) {
    if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) return false;
    if (e.type == SDL_TEXTINPUT) {
        // Typed text reaches only the name, filtered by TextEdit::letter_or_digit and capped at
        // NAME_LIMIT. An append that succeeds hides the old message.
        if (state_ == "name" && TextEdit::append(name_text_, e.text.text, NAME_LIMIT, TextEdit::letter_or_digit))
            message_.clear();
        return true;
    }
    if (e.type != SDL_KEYDOWN) return true;
    const SDL_Keycode key = e.key.keysym.sym;
    // Without a wait, Escape steps back: hair goes to gender, gender goes to name, and the name
    // step leaves the screen with no result.
    if (key == SDLK_ESCAPE) {
        // Escape first stops a wait; the step stays as it is.
        if (waiting()) {
            // The spinner stops, but the handler still queues replies, so a name or creation
            // answer that arrives later is applied as usual.
            wait_.cancel();
            awaiting_ = Awaiting::nothing;
            message_.show("Stopped waiting for the server.", MessageLine::Tone::info);
            return true;
        }
        if (state_ == "name") return false;
        state_ = state_ == "gender" ? "name" : "gender";
        return true;
    }
    const bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
    if (state_ == "name") {
        // Return sends the name as typed, even when it is empty; the server's name_valid reply
        // decides whether the step advances.
        if (enter) _send(Json{{"action", "check_name"}, {"data", {{"name", name_text_}}}}, Awaiting::name_check);
        else if (key == SDLK_BACKSPACE) TextEdit::remove_last(name_text_);
    } else if (state_ == "gender") {
        // Both arrows step forward, so with two options either key toggles.
        if (key == SDLK_UP || key == SDLK_DOWN) gender_index_ = (gender_index_ + 1) % gender_options_.size();
        else if (enter) state_ = "hair";
    } else {
        const std::size_t n_dir = directions_.size();
        const std::size_t n_hair = hair_folders_.size();
        // Adding n_dir before subtracting keeps the unsigned index from wrapping: from 0 with two
        // directions, (0 + 2 − 1) % 2 = 1. The n_hair checks keep an empty folder list from a
        // modulo by zero.
        if (key == SDLK_LEFT) facing_index_ = (facing_index_ + n_dir - 1) % n_dir;
        else if (key == SDLK_RIGHT) facing_index_ = (facing_index_ + 1) % n_dir;
        else if (key == SDLK_a && n_hair) hair_index_ = (hair_index_ + n_hair - 1) % n_hair;
        else if (key == SDLK_d && n_hair) hair_index_ = (hair_index_ + 1) % n_hair;
        else if (enter) _send_create();
    }
    return true;
}

std::optional<Json> CharacterCreation::run() {
    // The previous handler is kept so that other messages still reach it, and so that it can be
    // put back when the screen ends.
    const MessageHandler previous = client_.on_message();
    std::shared_ptr<Inbox> inbox = inbox_;
    client_.set_on_message([inbox, previous](const Message& m) {
        const std::string action = string_or(m, "action", "");
        if (action == "character_created" || action == "name_valid") {
            std::lock_guard lock(inbox->mutex);
            inbox->messages.push_back(m);
        } else if (previous) {
            previous(m);
        }
    });
    FrameClock clock;
    bool running = true;
    std::optional<Json> result;
    while (running) {
        // Replies are applied before drawing and again after events, so a creation reply that
        // lands during the events ends the loop without another tick.
        _apply_replies();
        _follow_wait();
        draw();
        cursor_.update(now_seconds());
        if (frame_hook_) frame_hook_("CharacterCreation");
        SDL_Event e;
        while (pads_.poll_menu_event(e))
            if (!_handle_event(e)) running = false;
        _apply_replies();
        if (created_character_) {
            result = created_character_;
            break;
        }
        clock.tick(config().FPS);
    }
    // Once the handler is put back, later name_valid or character_created messages go to the
    // previous handler again.
    client_.set_on_message(previous);
    return result;
}

}  // namespace vd
