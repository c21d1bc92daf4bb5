// The menu theme, "The Fall of Arcana": an original loopable piece in D minor, synthesised sample by sample.
#pragma once

#include <vector>

namespace vd::gen {

constexpr int MUSIC_RATE = 44100;

// Interleaved stereo samples in [-1, 1]; the end flows back into the beginning (reverb tail wrapped around).
std::vector<float> compose_menu_theme();

}  // namespace vd::gen
