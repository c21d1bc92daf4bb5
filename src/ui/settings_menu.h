#pragma once
// The settings screen: screen mode, resolution, music and sound volume bars, whether the player's
// own name shows over its head, "Return to Title" and "Apply Changes". Volumes are heard at once;
// size, mode and the own name change only on Apply, which saves what the player changed here (a screen mode chosen on the command line for this run stays out of
// the file unless the player picks a mode here).
#include "gfx/font.h"
#include "gfx/surface.h"
#include "ui/controls_link.h"
#include "ui/frame_hook.h"

#include <SDL.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vd {

class AudioManager;
class Window;

class SettingsMenu {
public:
    static constexpr int VOLUME_STEP = 5;
    static constexpr SDL_Color SELECTED{50, 150, 255, 255};
    static constexpr SDL_Color NORMAL{255, 255, 255, 255};
    static constexpr SDL_Color VALUE{200, 200, 0, 255};
    static constexpr SDL_Color TRACK{80, 80, 80, 255};
    static constexpr SDL_Color MUSIC_FILL{50, 150, 255, 255};
    static constexpr SDL_Color SOUND_FILL{255, 180, 50, 255};

    SettingsMenu(Window& window, AudioManager& audio);

    // Runs until the player leaves (Escape, "Return to Title" or the window closed); returns "return".
    std::string run();
    void draw();
    void apply_changes();
    // Writes the settings that differ from those the run had when the screen opened (or at the last
    // Apply); the file keeps its own value of every other one.
    void save_config();
    void set_frame_hook(FrameHook hook) { frame_hook_ = std::move(hook); }

    // Percent from a pointer x on a bar: (x - left) / width * 100, truncated, kept within 0..100.
    static int volume_from_pointer(int pointer_x, const SDL_Rect& bar);

    const std::vector<std::string> options{"Screen Mode", "Resolution", "Music", "Sound", "Own Name",
                                           "Return to Title", "Apply Changes"};
    const std::vector<std::pair<int, int>> resolutions{{800, 600}, {1024, 768}, {1280, 720}, {1920, 1080}, {2560, 1440}};
    const std::vector<std::string> screen_mode{"Window", "Full Screen"};
    const std::vector<std::string> own_name_choices{"Hidden", "Shown"};

    int selected_index = 0;
    int current_resolution_index = 0;
    int current_screen_mode_index = 0;
    int music_volume = 0;
    int sound_volume = 0;
    int own_name_index = 0;  // into own_name_choices: the SHOW_OWN_NAME setting
    std::optional<SDL_Rect> music_bar_rect, sound_bar_rect;
    bool dragging_music = false, dragging_sound = false;
    std::vector<std::pair<std::string, SDL_Rect>> option_rects;

    // The text shown on the "Resolution" line, "{width}x{height}".
    std::string resolution_text() const;
    // Handles one event; false when the screen is to be left.
    bool handle_event(const SDL_Event& e);

private:
    void _load_for_size(int w, int h);
    void _change_value(int step);
    void _set_music(int percent);
    void _set_sound(int percent);

    Window& window_;
    AudioManager& audio_;
    FrameHook frame_hook_;
    SurfacePtr bg_img_orig_;
    SurfacePtr background_;
    Font font_;
    Font value_font_;
    SDL_Point last_mouse_pos_{-1, -1};
    ControlsLink controls_link_;
    // What the run had when the screen opened, then what the last Apply set.
    struct RunSettings {
        int width = 0, height = 0;
        std::string mode;
        int music = 0, sound = 0;
        int own_name = 0;
    };
    RunSettings applied_;
};

}  // namespace vd
