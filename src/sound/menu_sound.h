#pragma once
// The interface's sounds for a list of choices: a tick as the highlight moves, a chime as a line is
// chosen, a low buzz when a choice is refused. Without an audio manager it is silent.
#include <string_view>

namespace vd {

class AudioManager;

class MenuSound {
public:
    explicit MenuSound(AudioManager* audio = nullptr) : audio_(audio) {}

    // After an event: `moved` when the highlight (or a value) changed, `chosen` when a line was picked.
    void after(bool moved, bool chosen) const;
    void refuse() const;

private:
    void _play(std::string_view sound) const;
    AudioManager* audio_;
};

}  // namespace vd
