#pragma once
// Background music on the mixer's one music channel, and the table of sound effects.
#include <SDL_mixer.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace vd {

struct SoundPlacement;

class AudioManager {
public:
    // Mixer buffer in sample frames: 1024 at 44.1 kHz is 23 ms from a play call to the speaker.
    static constexpr int BUFFER_FRAMES = 1024;
    static constexpr int RATE = 44100;
    static constexpr int FADE_MS = 1200;

    // Opens the mixer and loads the effects (both once per run) and fills `sounds` with them.
    AudioManager();

    void play_music(const std::string& name, int loops = -1, double start_pos = 0.0);
    void stop_music();
    bool is_music_playing() const;
    void set_music_volume(double volume);
    void set_sound_volume(double volume);

    // Fades the music that plays out and the track `name` (looped) in once it has gone; the mixer has
    // one music stream, so the two follow each other. A track that already plays goes on.
    void fade_to_music(const std::string& name, int fade_ms = FADE_MS);
    // Starts a track that waits for the fade-out before it; called once a frame.
    void update_music();

    // Plays an effect of `sounds` through the channel budget; at `placement` (panned, quieter) or, without
    // one, in the middle at full level. An unknown or unloaded name plays nothing.
    void play_sound(const std::string& name, const SoundPlacement* placement = nullptr);

    std::map<std::string, std::string> music_tracks;
    std::optional<std::string> current_track;
    bool is_playing = false;
    std::map<std::string, std::shared_ptr<Mix_Chunk>> sounds;

    // Loads every effect of the game from sounds/effects once per run (later calls change nothing) at the
    // configured sound volume; prints one line naming the files that are missing or unreadable.
    static void load_sound_effects();
    // Silences everything the mixer plays (music and effects) without stopping it.
    static void set_muted(bool muted);
    static bool muted();

    // Frees the music and closes the mixer; called once before the media layer shuts down.
    static void shutdown();

    // How many times a music file was loaded into the channel in this process.
    static int music_loads();

    // The path a track name or path is opened from.
    static std::string resolve_path(const std::string& path);
};

}  // namespace vd
