/*
 * Mutes the game while its window lacks focus, as the configuration asks: an SDL event watch, live
 * for the object's lifetime, passes each event to note, which sets the audio manager's static
 * mute.
 */
#include "sound/focus_mute.h"

#include "audio/audio_manager.h"
#include "core/config.h"

namespace vd {

FocusMute::FocusMute() { SDL_AddEventWatch(&FocusMute::watch, this); }

FocusMute::~FocusMute() {
    SDL_DelEventWatch(&FocusMute::watch, this);
    // Lifts any mute left by a lost focus, since no watch remains to lift it.
    AudioManager::set_muted(false);
}

int FocusMute::watch(void*, SDL_Event* event) {
    if (event) note(*event);
    return 1;
}

void FocusMute::note(const SDL_Event& event) {
    if (event.type != SDL_WINDOWEVENT) return;
    if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
        AudioManager::set_muted(config().MUTE_UNFOCUSED);
    else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
        AudioManager::set_muted(false);
}

}  // namespace vd
