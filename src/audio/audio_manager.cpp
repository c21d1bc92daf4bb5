#include "audio/audio_manager.h"

#include "common/print_line.h"
#include "core/resource_path.h"

#include <SDL.h>

#include <algorithm>
#include <mutex>

namespace vd {
namespace {

// The mixer and its one music channel are shared by every manager of the process.
struct Mixer {
    bool open = false;
    int loads = 0;
    std::unique_ptr<Mix_Music, void (*)(Mix_Music*)> music{nullptr, Mix_FreeMusic};
};

Mixer& mixer() {
    static Mixer m;
    return m;
}

void open_mixer() {
    Mixer& m = mixer();
    if (m.open) return;
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        print_line(std::string("[!] Audio unavailable: ") + SDL_GetError());
        return;
    }
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
        print_line(std::string("[!] Audio unavailable: ") + Mix_GetError());
        return;
    }
    m.open = true;
}

int to_mix_volume(double v) { return static_cast<int>(std::clamp(v, 0.0, 1.0) * MIX_MAX_VOLUME + 0.5); }

}  // namespace

AudioManager::AudioManager() {
    open_mixer();
    music_tracks["background_menu"] = "client/assets/sounds/music/The Fall of Arcana.mp3";
}

void AudioManager::shutdown() {
    Mixer& m = mixer();
    if (!m.open) return;
    Mix_HaltMusic();
    m.music.reset();
    Mix_CloseAudio();
    m.open = false;
}

std::string AudioManager::resolve_path(const std::string& path) {
    static const std::string prefix = "client/assets/";
    if (path.rfind(prefix, 0) == 0) return get_asset_path(path.substr(prefix.size()));
    return path;
}

void AudioManager::play_music(const std::string& name, int loops, double start_pos) {
    auto it = music_tracks.find(name);
    const std::string path = it != music_tracks.end() ? it->second : name;
    if (current_track == path && is_playing && is_music_playing()) return;
    Mixer& m = mixer();
    if (!m.open) return;
    const std::string file = resolve_case_insensitive(resolve_path(path));
    Mix_HaltMusic();
    m.music.reset(Mix_LoadMUS(file.c_str()));
    if (!m.music) {
        print_line("[!] Could not load music " + file + ": " + Mix_GetError());
        return;
    }
    ++m.loads;
    if (Mix_PlayMusic(m.music.get(), loops) != 0) {
        print_line("[!] Could not play music " + file + ": " + Mix_GetError());
        return;
    }
    if (start_pos > 0.0) Mix_SetMusicPosition(start_pos);
    current_track = path;
    is_playing = true;
}

int AudioManager::music_loads() { return mixer().loads; }

void AudioManager::stop_music() {
    if (mixer().open) Mix_HaltMusic();
    is_playing = false;
}

bool AudioManager::is_music_playing() const { return mixer().open && Mix_PlayingMusic() != 0; }

void AudioManager::set_music_volume(double volume) {
    if (mixer().open) Mix_VolumeMusic(to_mix_volume(volume));
}

void AudioManager::set_sound_volume(double volume) {
    for (auto& [name, chunk] : sounds)
        if (chunk) Mix_VolumeChunk(chunk.get(), to_mix_volume(volume));
}

}  // namespace vd
