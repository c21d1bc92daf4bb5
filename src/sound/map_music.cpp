/*
 * Picks each map's track from a fixed table and asks the audio manager to fade to it; update must
 * run each frame so that a track waiting on a fade-out starts.
 */
#include "sound/map_music.h"

#include "audio/audio_manager.h"

#include <array>
#include <utility>

namespace vd {

namespace {

constexpr std::array<std::pair<long long, const char*>, 3> MAP_TRACKS = {{
    {100001, "client/assets/sounds/music/Wayfarer's Meadow.mp3"},
    {100002, "client/assets/sounds/music/Hearth of Valdrenn.mp3"},   // the town: calm
    {100003, "client/assets/sounds/music/The Ogre's Hollow.mp3"},    // the harder area: tense
}};

}  // namespace

MapMusic::MapMusic(AudioManager& audio) : audio_(audio) {}

MapMusic::~MapMusic() { audio_.stop_music(); }

std::string MapMusic::track_of(long long map_id) {
    for (const auto& [id, track] : MAP_TRACKS)
        if (id == map_id) return track;
    // An unknown id falls back to FALLBACK_MAP's track; that id is in MAP_TRACKS, so the recursion
    // ends after one step.
    return track_of(FALLBACK_MAP);
}

void MapMusic::enter(long long map_id) { audio_.fade_to_music(track_of(map_id)); }

void MapMusic::update() { audio_.update_music(); }

}  // namespace vd
