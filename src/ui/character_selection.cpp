/*
 * Runs the character selection screen: a picture whose colour mask defines clickable slots and
 * buttons, a panel with the selected character's name, level and preview, and a message area.
 * Events move the focus or activate fields. An empty slot opens CharacterCreation and appends its
 * result, while start and delete run server requests through one ServerWait. waiting_for_,
 * waiting_slot_ and waiting_name_ record which request is out, so _end_of_wait can enter the
 * world, remove the character or explain a failure. The screen ends with a record to play, a
 * return to the menu, or nothing when the window closes.
 */
#include "ui/character_selection.h"

#include "common/peer_text.h"
#include "common/print_line.h"
#include "core/config.h"
#include "core/resource_path.h"
#include "gfx/frame_clock.h"
#include "gfx/image.h"
#include "gfx/raster.h"
#include "gfx/window.h"
#include "input/pad_session.h"
#include "network/game_client.h"
#include "ui/busy_indicator.h"
#include "ui/character_creation.h"
#include "ui/floor_div.h"
#include "ui/screen_rest.h"
#include "ui/screen_text.h"

#include <algorithm>
#include <cmath>

namespace vd {
namespace {

constexpr SDL_Color WHITE{255, 255, 255, 255};
constexpr SDL_Color RED{255, 0, 0, 255};

SDL_Point screen_size(Window& window) {
    SDL_Surface* s = window.surface();
    // Falls back to the configured size when the window has no surface.
    return s ? SDL_Point{s->w, s->h} : SDL_Point{config().SCREEN_WIDTH, config().SCREEN_HEIGHT};
}

// Draws text with its centre on (cx, cy).
void draw_centred(SDL_Surface* target, const Font& font, const std::string& text, SDL_Color colour, int cx, int cy) {
    SurfacePtr label = font.render(text, colour);
    if (label) blit(label.get(), target, cx - floor_div(label->w, 2), cy - floor_div(label->h, 2));
}

}  // namespace

CharacterSelection::CharacterSelection(Window& window, std::vector<Json>& characters, GameClient& client)
    : window_(window), characters_(characters), client_(client),
      preview_(screen_size(window).x, screen_size(window).y, PREVIEW_SCALE), wait_(client) {
    const SDL_Point size = screen_size(window_);
    SurfacePtr picture = load_asset_or_report("images/ui/character_selection.png");
    SurfacePtr mask = load_asset_or_report("images/ui/character_selection_mask.png");
    layout_.layout(picture.get(), mask.get(), size.x, size.y);
    focus_order_ = layout_.focus_order();
    // Focus starts on the first field of the layout's order, so that order must not be empty.
    active_field_ = focus_order_.front();

    if (SurfacePtr panel = load_asset_or_report("images/ui/character_stats_dark_bg.png"); panel && panel->w > 0 && panel->h > 0) {
        const int max_w = static_cast<int>(size.x * 0.4);
        const int max_h = static_cast<int>(size.y * 0.7);
        // The panel is fitted inside 40% of the width and 70% of the height, keeping its aspect: a
        // 400×800 panel on 1280×720 gives f = min(512/400, 504/800) = 0.63, so 252×504.
        const double f = std::min(static_cast<double>(max_w) / panel->w, static_cast<double>(max_h) / panel->h);
        const int w = static_cast<int>(panel->w * f);
        const int h = static_cast<int>(panel->h * f);
        if (w > 0 && h > 0) panel_ = smooth_scale(panel.get(), w, h);
    }
    font_ = Font::system(config().FONT_NAME, std::max(20, static_cast<int>(size.y * 0.04)));
    message_font_ = Font::system(config().FONT_NAME, std::max(16, size.y / 40));
}

SDL_Rect CharacterSelection::message_area() const {
    const SDL_Point size = screen_size(window_);
    const int h = 3 * message_font_.height() + 2 * MessageLine::PAD;
    // Under the hero's panel and the name beneath it, as wide as the panel, clear of the slots.
    const SDL_Rect panel = panel_rect();
    // The top clears the name line drawn 5 px under the panel, plus 8 px more.
    const int top = panel.y + panel.h + 5 + font_.height() + 8;
    // With no panel, or no room under it, the area falls back to the lower middle, a tenth of the
    // height above the bottom.
    if (panel.w > 0 && top + h <= size.y) return SDL_Rect{panel.x, top, panel.w, h};
    const int w = std::min(size.x - 16, std::max(360, size.x / 2));
    return SDL_Rect{(size.x - w) / 2, size.y - h - size.y / 10, w, h};
}

SDL_Rect CharacterSelection::panel_rect() const {
    if (!panel_) return {0, 0, 0, 0};
    SDL_Point size = screen_size(window_);
    // Places the panel left of and above centre: 252×504 on 1280×720 gives x = floor(1028 / 3.8) =
    // 270 and y = floor(216 / 3.2) = 67.
    const int x = static_cast<int>(std::floor((size.x - panel_->w) / 3.8));
    const int y = static_cast<int>(std::floor((size.y - panel_->h) / 3.2));
    return {x, y, panel_->w, panel_->h};
}

// Characters fill slots in list order, so slot i holds a character exactly when i is below the
// list size.
bool CharacterSelection::_slot_has_character(std::size_t slot) const { return slot < characters_.size(); }

bool CharacterSelection::_selected_has_character() const {
    // The slot must also exist in the layout, so characters beyond the layout's slots are never
    // shown.
    return selected_slot_ && *selected_slot_ < layout_.slots().size() && _slot_has_character(*selected_slot_);
}

void CharacterSelection::draw() {
    SDL_Surface* screen = window_.surface();
    if (!screen) return;
    if (layout_.picture()) blit(layout_.picture(), screen, 0, 0);
    // The selected slot's tint is drawn first, and the focused field's highlight goes over it.
    if (selected_slot_ && *selected_slot_ < layout_.slots().size())
        layout_.slots()[*selected_slot_].blend_onto(screen, SELECTED_SLOT);
    if (const ColourMask::Region* active = layout_.region(active_field_)) active->blend_onto(screen, HIGHLIGHT);
    const bool show_character = _selected_has_character();
    const SDL_Rect panel = panel_rect();
    if (show_character && panel_) blit(panel_.get(), screen, panel.x, panel.y);
    for (std::size_t i = 0; i < layout_.slots().size(); ++i) {
        const SDL_Rect box = layout_.slots()[i].bounding_box();
        // A name that isn't a string goes through to_display, and a record without a name shows
        // "Unknown".
        const std::string label =
            _slot_has_character(i) ? to_display(characters_[i].is_object() && characters_[i].contains("name")
                                                     ? characters_[i]["name"]
                                                     : Json("Unknown"))
                                   : "Empty Slot";
        draw_centred(screen, font_, label, WHITE, box.x + floor_div(box.w, 2), box.y + floor_div(box.h, 2));
    }
    if (show_character) {
        const Json& record = characters_[*selected_slot_];
        if (panel_) {
            // The character's name and level, centred under the panel (above it they would run into
            // the screen's title).
            const std::string name = to_display(record.is_object() && record.contains("name") ? record["name"]
                                                                                                : Json("Unknown"));
            const Json stats = object_or_empty(record, "stats");
            const Json* level = find_field(stats, "Level");
            // A missing Level field shows as "(Level 0)".
            const std::string level_text = "(Level " + (level ? to_display(*level) : std::string("0")) + ")";
            SurfacePtr name_s = font_.render(name + " " + level_text, WHITE);
            if (name_s)
                blit(name_s.get(), screen, panel.x + floor_div(panel.w - name_s->w, 2), panel.y + panel.h + 5);
        }
        // The preview stands inside the panel, centred across it and 76% of the way down.
        preview_.draw_preview(screen, object_or_empty(record, "appearance"), object_or_empty(record, "gear"),
                              SDL_Point{panel.x + floor_div(panel.w, 2), panel.y + static_cast<int>(panel.h * 0.76)});
    }
    if (wait_.waiting()) BusyIndicator::draw(screen, message_font_, wait_.label(), message_area(), wait_.seconds());
    else message_.draw(screen, message_font_, message_area());
    window_.present();
}

ScreenResult CharacterSelection::run() {
    FrameClock clock;
    ScreenRest rest;
    PadSession pads;
    for (;;) {
        // The screen is drawn only when rest.due() allows it; each wake below follows something
        // that may change the picture.
        if (rest.due()) draw();
        if (std::optional<ServerWait::Outcome> outcome = wait_.poll()) {
            rest.wake();
            // A finished wait can end the screen, when entering the world succeeded.
            if (auto result = _end_of_wait(*outcome)) return *result;
        }
        // The busy indicator turns while a wait runs.
        if (wait_.waiting()) rest.wake();
        if (frame_hook_) frame_hook_("CharacterSelection");
        SDL_Event e;
        while (pads.poll_menu_event(e)) {
            rest.wake();
            if (auto result = _handle_event(e)) return *result;
        }
        clock.tick(config().FPS);
    }
}

void CharacterSelection::_move_focus(int step) {
    const int n = static_cast<int>(focus_order_.size());
    auto it = std::find(focus_order_.begin(), focus_order_.end(), active_field_);
    const int i = it == focus_order_.end() ? 0 : static_cast<int>(it - focus_order_.begin());
    // The double modulo keeps the index non-negative: from 0 with step −1 and 5 fields, ((−1 % 5)
    // + 5) % 5 = 4. A focused field missing from the order counts as the first.
    active_field_ = focus_order_[static_cast<std::size_t>(((i + step) % n + n) % n)];
}

std::optional<ScreenResult> CharacterSelection::_handle_event(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: return ScreenResult::none();
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) return ScreenResult::none();
            break;
        case SDL_KEYDOWN:
            switch (e.key.keysym.sym) {
                case SDLK_ESCAPE:
                    // Escape stops the wait on screen; the screen stays with its selection. The
                    // server may still act on the request (there is no taking it back): a late
                    // "enter_game_ok" enters the world and a late deletion removes the character,
                    // so that the client and the server agree.
                    if (wait_.waiting()) {
                        wait_.let_go();
                        message_.show("Stopped waiting for the server.", MessageLine::Tone::info);
                    }
                    break;
                case SDLK_DOWN:
                case SDLK_TAB: _move_focus(1); break;
                case SDLK_UP: _move_focus(-1); break;
                case SDLK_RETURN:
                case SDLK_KP_ENTER: return activate(active_field_);
                case SDLK_DELETE:
                    // Delete acts only with a character selected, and then goes through the same
                    // confirmation as the button.
                    if (_selected_has_character()) return activate("delete_btn");
                    break;
                default: break;
            }
            break;
        case SDL_MOUSEMOTION:
            if (auto field = layout_.hit(e.motion.x, e.motion.y)) active_field_ = *field;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT)
                if (auto field = layout_.hit(e.button.x, e.button.y)) return activate(*field);
            break;
        default: break;
    }
    return std::nullopt;
}

std::optional<ScreenResult> CharacterSelection::activate(const std::string& field) {
    // Every activation clears the old message, even one that then does nothing.
    message_.clear();
    if (auto slot = RegionLayout::slot_index(field)) {
        if (*slot >= layout_.slots().size()) return std::nullopt;
        selected_slot_ = *slot;
        if (!_slot_has_character(*slot)) {
            // Creation runs its own loop, holding this screen until it returns. The new record is
            // appended to the list, so it lands in the first empty slot whichever empty slot was
            // clicked, and that slot is selected.
            CharacterCreation creation(window_, client_);
            creation.set_frame_hook(frame_hook_);
            if (std::optional<Json> created = creation.run()) {
                characters_.push_back(*created);
                selected_slot_ = characters_.size() - 1;
            }
        }
        return std::nullopt;
    }
    if (field == "start_btn") return _start();
    if (field == "return_btn") {
        // Not while the server may still put the character in the world.
        if (_still_busy()) return std::nullopt;
        return ScreenResult::of_word("menu");
    }
    if (field == "delete_btn") _delete();
    return std::nullopt;
}

void CharacterSelection::merge_entry(Json& record, const Json& reply) {
    // Fields of the reply's player_data overwrite those of the record, enemies is replaced as a
    // whole, and spawned is set to true.
    if (!record.is_object()) record = Json::object();
    const Json data = object_or_empty(reply, "player_data");
    for (auto it = data.begin(); it != data.end(); ++it) record[it.key()] = it.value();
    record["enemies"] = array_or_empty(reply, "enemies");
    record["spawned"] = true;
}

std::optional<ScreenResult> CharacterSelection::_start() {
    if (!_selected_has_character()) {
        print_line("[!] No character selected to start the game.");
        return std::nullopt;
    }
    if (_still_busy()) return std::nullopt;  // one request at a time
    const Json& record = characters_[*selected_slot_];
    // A record without an id sends a null char_id.
    const Json id = record.is_object() && record.contains("id") ? record["id"] : Json();
    print_line("[Client] Requesting to enter game with char_id: " + to_display(id));
    Json message{{"action", "select_character"}, {"data", {{"char_id", id}}}};
    waiting_for_ = "enter";
    // The slot is saved because the selection may change before the reply comes.
    waiting_slot_ = *selected_slot_;
    GameClient& client = client_;
    // The job holds its own copy of the message and of the timeout taken at this moment, and waits
    // for an enter_game_ok reply.
    wait_.start("Entering the world\xE2\x80\xA6", [&client, message, timeout = enter_timeout_] {
        return client.request(message, std::string("enter_game_ok"), timeout);
    });
    return std::nullopt;
}

std::optional<ScreenResult> CharacterSelection::_entered(const Json& reply) {
    // The list may have changed meanwhile (a character created in another slot): the record is
    // the one the request was made for.
    if (waiting_slot_ >= characters_.size()) return std::nullopt;
    Json& record = characters_[waiting_slot_];
    // The reply is handed to the client before the record is merged and returned.
    client_.adopt_features(reply);
    merge_entry(record, reply);
    auto shown = [&](const char* key) { return record.contains(key) ? to_display(record[key]) : std::string("null"); };
    print_line("[Client] Received spawn data: (" + shown("x") + ", " + shown("y") + ") on map " + shown("map_id"));
    return ScreenResult::of_record(record);
}

bool CharacterSelection::_still_busy() {
    // When the wait is still busy but no longer shown as waiting, a message says why the action
    // does nothing; while the spinner shows, it explains itself.
    if (!wait_.busy()) return false;
    if (!wait_.waiting()) message_.show("Still waiting for the server's answer to the last request.", MessageLine::Tone::info);
    return true;
}

std::optional<ScreenResult> CharacterSelection::_end_of_wait(const ServerWait::Outcome& outcome) {
    // waiting_for_ is cleared before any return, so the next request starts from an empty value.
    const bool entering = waiting_for_ == "enter";
    waiting_for_.clear();
    if (outcome.ending == ServerWait::Ending::replied) {
        if (entering) return _entered(*outcome.reply);
        _deleted();
        return std::nullopt;
    }
    // The screen's line follows the request's own (its time-out, a failed send).
    if (entering) wait_.print_after_jobs("[!] Error: Did not receive 'enter_game_ok' from server.");
    // A late outcome means the player had stopped waiting, so a failure is only printed.
    if (outcome.late) {
        message_.clear();  // the player stopped waiting: nothing more to say on screen
        return std::nullopt;
    }
    // The conditional binds before the +, so only the delete text holds the name: "Could not
    // delete Ann: ".
    const std::string what = entering ? "Could not enter the world: " : "Could not delete " + waiting_name_ + ": ";
    if (outcome.ending == ServerWait::Ending::unreachable)
        message_.show(what + ScreenText::unreachable(client_.host(), client_.port()));
    else if (outcome.ending == ServerWait::Ending::connection_lost)
        message_.show(what + "the connection to the server was lost.");
    else if (!entering && !client_.logged_in())
        message_.show(what + "not logged in.");
    else
        message_.show(what + "the server did not answer in time.");
    return std::nullopt;
}

void CharacterSelection::_delete() {
    const bool logged_in = client_.logged_in();
    print_line("[DEBUG] GameClient.logged_in: " + to_display(Json(logged_in)));
    // This is checked before the selection, so the player sees the reason even with no character
    // picked.
    if (!logged_in) {
        print_line("[!] Cannot delete character: not logged in");
        message_.show("Cannot delete a character: not logged in.");
        return;
    }
    if (!_selected_has_character()) return;
    if (_still_busy()) return;  // one request at a time
    const std::size_t slot = *selected_slot_;
    const Json record = characters_[slot];
    const std::string name = to_display(record.is_object() && record.contains("name") ? record["name"] : Json("Unknown"));
    // The confirmation holds the screen until Y, N or a pad answer; N leaves everything as it was.
    if (!_confirm("Delete " + name + "? Y/N")) return;
    const Json id = record.is_object() && record.contains("id") ? record["id"] : Json();
    waiting_for_ = "delete";
    waiting_slot_ = slot;
    // The name is passed through ScreenText::from_server with 40 for the label and for any failure
    // message.
    waiting_name_ = ScreenText::from_server(name, 40);
    GameClient& client = client_;
    wait_.start("Deleting " + waiting_name_ + "\xE2\x80\xA6", [&client, id] { return client.delete_character(id); });
}

void CharacterSelection::_deleted() {
    // The index is checked again because the list may have changed since the request; the slot
    // removed is the one the deletion was made for.
    if (waiting_slot_ >= characters_.size()) return;
    const Json& record = characters_[waiting_slot_];
    const std::string name = to_display(record.is_object() && record.contains("name") ? record["name"] : Json("Unknown"));
    print_line("Deleted " + name + " confirmed by server");
    characters_.erase(characters_.begin() + static_cast<std::ptrdiff_t>(waiting_slot_));
    // The selection is cleared because the characters after the removed one have each moved down a
    // slot.
    selected_slot_.reset();
}

bool CharacterSelection::_confirm(const std::string& question) {
    // The question is drawn over the current frame, which stays on screen while the loop below
    // waits.
    if (SDL_Surface* screen = window_.surface()) {
        SurfacePtr text = font_.render(question, RED);
        if (text) {
            const int x = floor_div(screen->w, 2) - floor_div(text->w, 2);
            const int y = floor_div(screen->h, 2) - floor_div(text->h, 2);
            // A dark backing keeps the question readable over any part of the picture.
            fill_rounded_rect(screen, SDL_Rect{x - 24, y - 12, text->w + 48, text->h + 24}, SDL_Color{0, 0, 0, 190}, 12);
            blit(text.get(), screen, x, y);
        }
        window_.present();
    }
    if (frame_hook_) frame_hook_("CharacterSelection.confirm");
    for (;;) {
        SDL_Event e;
        // The loop wakes every 100 ms. Events that are neither a pad answer nor Y or N are dropped
        // while the question stands.
        if (!SDL_WaitEventTimeout(&e, 100)) continue;
        if (std::optional<bool> answer = PadSession::answer(e)) return *answer;
        if (e.type != SDL_KEYDOWN) continue;
        if (e.key.keysym.sym == SDLK_y) return true;
        if (e.key.keysym.sym == SDLK_n) return false;
    }
}

}  // namespace vd
