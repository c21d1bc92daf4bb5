// The game's music, synthesised sample by sample: the menu theme, "The Fall of Arcana" (D minor), and one
// track per map, each in a key, tempo and mood of its own. Every track loops seamlessly.
#pragma once

#include <string>
#include <vector>

namespace vd::gen {

constexpr int MUSIC_RATE = 44100;

// Interleaved stereo samples in [-1, 1]; the end flows back into the beginning (reverb tail wrapped around).
std::vector<float> compose_menu_theme();

struct MapTrack {
    long long map_id;
    std::string title;  // also the file's stem under sounds/music
    std::vector<float> samples;  // as compose_menu_theme
};

// The fields (100001), the town (100002, calm) and the ogre's hollow (100003, tense).
std::vector<MapTrack> compose_map_themes();

}  // namespace vd::gen
