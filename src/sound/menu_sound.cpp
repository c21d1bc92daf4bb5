/*
 * Turns menu events into interface effects, and plays nothing when built without an audio manager.
 */
#include "sound/menu_sound.h"

#include "audio/audio_manager.h"
#include "sound/effect_names.h"

#include <string>

namespace vd {

void MenuSound::after(bool moved, bool chosen) const {
    // A pick outranks a move: an event that does both sounds only the confirm chime.
    if (chosen)
        _play(sfx::UI_CONFIRM);
    else if (moved)
        _play(sfx::UI_MOVE);
}

void MenuSound::refuse() const { _play(sfx::UI_ERROR); }

void MenuSound::_play(std::string_view sound) const {
    if (audio_) audio_->play_sound(std::string(sound));
}

}  // namespace vd
