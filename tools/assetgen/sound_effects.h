// The game's sound effects: short synthesised clips (mono, 16-bit, 44.1 kHz WAV), each peak-normalised to
// its own level so that they sit together, with soft edges so that none starts or ends with a click.
#pragma once

#include <string>
#include <vector>

namespace vd::gen {

class AssetWriter;

constexpr int EFFECT_RATE = 44100;

struct SoundEffect {
    std::string name;          // file stem under sounds/effects
    std::vector<float> samples;  // mono, in [-peak, peak]
    double peak = 0.0;         // the level it was normalised to
};

// Every effect, in a fixed order; the same every run.
std::vector<SoundEffect> compose_sound_effects();

// Writes sounds/effects/<name>.wav for every effect.
void generate_sound_effects(AssetWriter& out);

}  // namespace vd::gen
