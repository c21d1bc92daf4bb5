#pragma once
// The music of the world: each map has a track of its own, looped while the player is on it; a change
// of map fades one into the next. The title track stops as the world is entered and the map's track
// fades in after it; when the world is left, its music stops so that the title menu starts its own.
#include <string>

namespace vd {

class AudioManager;

class MapMusic {
public:
    // A map that has no track of its own plays this map's.
    static constexpr long long FALLBACK_MAP = 100001;

    explicit MapMusic(AudioManager& audio);
    ~MapMusic();
    MapMusic(const MapMusic&) = delete;
    MapMusic& operator=(const MapMusic&) = delete;

    // The player is now on `map_id`: its track fades in (over the last map's fading out).
    void enter(long long map_id);
    // Once a frame: starts a track that waited for the fade-out before it.
    void update();

    // The track (as registered with the audio manager) of a map.
    static std::string track_of(long long map_id);

private:
    AudioManager& audio_;
};

}  // namespace vd
