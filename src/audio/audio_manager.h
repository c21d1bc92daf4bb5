#pragma once
// Background music on the mixer's one music channel, and the table of sound effects.
#include <SDL_mixer.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace vd {

class AudioManager {
public:
    AudioManager();

    void play_music(const std::string& name, int loops = -1, double start_pos = 0.0);
    void stop_music();
    bool is_music_playing() const;
    void set_music_volume(double volume);
    void set_sound_volume(double volume);

    std::map<std::string, std::string> music_tracks;
    std::optional<std::string> current_track;
    bool is_playing = false;
    std::map<std::string, std::shared_ptr<Mix_Chunk>> sounds;

    // Frees the music and closes the mixer; called once before the media layer shuts down.
    static void shutdown();

    // How many times a music file was loaded into the channel in this process.
    static int music_loads();

    // The path a track name or path is opened from.
    static std::string resolve_path(const std::string& path);
};

}  // namespace vd
