#pragma once
// Character selection: the account's characters in up to six slots painted on a full-window
// picture, with a preview of the selected one, creation in an empty slot, deletion after a Y/N
// question and entry into the world.
#include "common/json_util.h"
#include "gfx/font.h"
#include "gfx/surface.h"
#include "ui/character_preview.h"
#include "ui/frame_hook.h"
#include "ui/message_line.h"
#include "ui/region_layout.h"
#include "ui/screen_result.h"
#include "ui/server_wait.h"

#include <optional>
#include <string>
#include <vector>

namespace vd {

class GameClient;
class Window;

class CharacterSelection {
public:
    static constexpr double ENTER_TIMEOUT = 10.0;
    static constexpr double PREVIEW_SCALE = 1.5;
    static constexpr SDL_Color SELECTED_SLOT{0, 200, 255, 120};
    static constexpr SDL_Color HIGHLIGHT{255, 215, 0, 100};

    // `characters` is the caller's list: characters created or deleted here change it.
    CharacterSelection(Window& window, std::vector<Json>& characters, GameClient& client);

    // The record with which the world is entered, "menu" (return button), or nothing (window closed).
    ScreenResult run();
    void set_frame_hook(FrameHook hook) { frame_hook_ = std::move(hook); }
    // How long an entry waits for its reply; tests on a slow build lengthen it.
    void set_enter_timeout(double seconds) { enter_timeout_ = seconds; }

    // Merges an "enter_game_ok" reply into a record: player_data copied over it, enemies stored,
    // spawned set.
    static void merge_entry(Json& record, const Json& reply);

    void draw();
    // Activates a field; a result ends the screen.
    std::optional<ScreenResult> activate(const std::string& field);

    const std::vector<std::string>& focus_order() const { return focus_order_; }
    const std::string& active_field() const { return active_field_; }
    std::optional<std::size_t> selected_slot() const { return selected_slot_; }
    const RegionLayout& layout() const { return layout_; }
    SDL_Rect panel_rect() const;

    // The message about the last entry or deletion that failed.
    const MessageLine& message() const { return message_; }
    bool waiting() const { return wait_.waiting(); }
    std::string waiting_label() const { return wait_.label(); }
    // Where the message and the busy indicator go: the lower middle of the window.
    SDL_Rect message_area() const;

private:
    bool _slot_has_character(std::size_t slot) const;
    bool _selected_has_character() const;
    std::optional<ScreenResult> _handle_event(const SDL_Event& e);
    std::optional<ScreenResult> _start();
    void _delete();
    // The end of a wait for entry or deletion; a result ends the screen.
    std::optional<ScreenResult> _end_of_wait(const ServerWait::Outcome& outcome);
    // True, with a word to the player, while an earlier request may still be answered.
    bool _still_busy();
    std::optional<ScreenResult> _entered(const Json& reply);
    void _deleted();
    bool _confirm(const std::string& question);
    void _move_focus(int step);

    Window& window_;
    std::vector<Json>& characters_;
    GameClient& client_;
    FrameHook frame_hook_;
    double enter_timeout_ = ENTER_TIMEOUT;

    RegionLayout layout_;
    std::vector<std::string> focus_order_;
    std::string active_field_;
    std::optional<std::size_t> selected_slot_;
    SurfacePtr panel_;
    Font font_;
    CharacterPreview preview_;
    Font message_font_;
    ServerWait wait_;
    MessageLine message_;
    // What the running wait is for: "enter" or "delete", with the record's slot and name.
    std::string waiting_for_;
    std::size_t waiting_slot_ = 0;
    std::string waiting_name_;
};

}  // namespace vd
