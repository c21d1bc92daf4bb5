#pragma once
// The Controls screen, opened from the settings screen: every action with its keys and pad
// buttons. Choosing an action and pressing a key gives the action that key; a key another action
// has is refused with a line naming that action. "Reset to defaults" brings the first keys back.
// The bindings file is written only when a key changes.
#include "gfx/font.h"
#include "gfx/surface.h"
#include "input/key_bindings.h"
#include "ui/frame_hook.h"

#include <SDL.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vd {

class Window;

class ControlsScreen {
public:
    static constexpr SDL_Color SELECTED{50, 150, 255, 255};
    static constexpr SDL_Color NORMAL{255, 255, 255, 255};
    static constexpr SDL_Color KEYS{200, 200, 0, 255};
    static constexpr SDL_Color PAD{150, 220, 150, 255};
    static constexpr SDL_Color MESSAGE{255, 200, 120, 255};
    static constexpr const char* RESET = "Reset to defaults";
    static constexpr const char* BACK = "Back";

    // Works on the bindings of `path` (the defaults when there is no file yet).
    ControlsScreen(Window& window, std::string path);

    // Runs until the player leaves (Escape, "Back" or the window closed).
    void run();
    void draw();
    // Handles one event; false when the screen is to be left.
    bool handle_event(const SDL_Event& e);
    void set_frame_hook(FrameHook hook) { frame_hook_ = std::move(hook); }

    // The rows: the actions in table order, then "Reset to defaults" and "Back".
    static int row_count() { return static_cast<int>(INPUT_ACTIONS.size()) + 2; }
    const KeyBindings& bindings() const { return bindings_; }

    int selected = 0;
    // The action waiting for its new key, if any.
    std::optional<InputAction> waiting;
    // The line under the list: what to do now, or what the last key did.
    std::string message;
    std::vector<SDL_Rect> row_rects;

private:
    void _activate(int row);
    void _take_key(const SDL_Event& e);
    void _save();
    std::string _row_label(int row) const;
    void _load_for_size(int w, int h);

    Window& window_;
    std::string path_;
    KeyBindings bindings_;
    FrameHook frame_hook_;
    SurfacePtr bg_img_orig_;
    SurfacePtr background_;
    Font title_font_;
    Font font_;
    int last_w_ = -1, last_h_ = -1;
};

}  // namespace vd
