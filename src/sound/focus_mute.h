#pragma once
// Silences the game while its window has no input focus (the configuration's MUTE_UNFOCUSED, on by
// default) and lets it be heard again when the focus comes back. It watches the event queue itself,
// so it acts on every screen alike, from its construction to its end.
#include <SDL.h>

namespace vd {

class FocusMute {
public:
    FocusMute();
    ~FocusMute();
    FocusMute(const FocusMute&) = delete;
    FocusMute& operator=(const FocusMute&) = delete;

    // What a window event means for the sound (exposed for tests).
    static void note(const SDL_Event& event);

private:
    static int watch(void* self, SDL_Event* event);
};

}  // namespace vd
