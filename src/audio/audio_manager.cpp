/*
 * Audio for the whole process rests on one static Mixer. It holds the open state, the one music
 * stream, a track queued behind a fade-out, the effects loaded once, the channel budget and a mute
 * flag. Each AudioManager opens the mixer if needed and copies pointers to the shared effects.
 * Music changes go through start_track, and fade_to_music queues a track that update_music starts
 * once the fade-out has ended. shutdown halts and frees everything before closing the audio
 * device.
 */
#include "audio/audio_manager.h"

#include "common/print_line.h"
#include "core/config.h"
#include "core/resource_path.h"
#include "sound/channel_budget.h"
#include "sound/effect_names.h"
#include "sound/sound_placement.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace vd {
namespace {

// The mixer and its one music channel are shared by every manager of the process.
struct Mixer {
    // Set only after every step of open_mixer succeeds; each public call checks it first.
    bool open = false;
    // Counts successful music loads, even when playing the track then fails.
    int loads = 0;
    std::unique_ptr<Mix_Music, void (*)(Mix_Music*)> music{nullptr, Mix_FreeMusic};
    // A track waiting for the one before it to fade out, and how long it fades in.
    std::optional<std::string> pending_track;
    int pending_fade_ms = 0;
    // The effects, loaded once and shared by every manager, and the channels they play on.
    bool effects_loaded = false;
    std::map<std::string, std::shared_ptr<Mix_Chunk>> effects;
    ChannelBudget budget;
    // Read by the mixer's thread.
    std::atomic<bool> muted{false};
};

Mixer& mixer() {
    static Mixer m;
    return m;
}

// Any failure returns before `open` is set, so the next manager tries again. The channel count
// comes from the budget.
void open_mixer() {
    Mixer& m = mixer();
    if (m.open) return;
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        print_line(std::string("[!] Audio unavailable: ") + SDL_GetError());
        return;
    }
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(AudioManager::RATE, MIX_DEFAULT_FORMAT, 2, AudioManager::BUFFER_FRAMES) != 0) {
        print_line(std::string("[!] Audio unavailable: ") + Mix_GetError());
        return;
    }
    Mix_AllocateChannels(m.budget.channels());
    // Runs on the mixed stream, music included: silence while muted.
    Mix_RegisterEffect(
        MIX_CHANNEL_POST,
        [](int, void* stream, int len, void*) {
            // The flag is atomic because this callback runs on the mixer's thread. Zeroing the
            // buffer silences output while playback goes on.
            if (mixer().muted.load(std::memory_order_relaxed)) std::memset(stream, 0, static_cast<std::size_t>(len));
        },
        nullptr, nullptr);
    m.open = true;
}

void free_chunk(Mix_Chunk* chunk) {
    if (chunk) Mix_FreeChunk(chunk);
}

// The value is clamped to 0..1, scaled and rounded: 0.5 gives 0.5 * 128 + 0.5 = 64.5, which
// becomes 64.
int to_mix_volume(double v) { return static_cast<int>(std::clamp(v, 0.0, 1.0) * MIX_MAX_VOLUME + 0.5); }

}  // namespace

// Copies the shared chunk pointers, so every manager plays the same chunks. With the mixer closed
// the table is empty.
AudioManager::AudioManager() {
    open_mixer();
    music_tracks["background_menu"] = "client/assets/sounds/music/The Fall of Arcana.mp3";
    load_sound_effects();
    sounds = mixer().effects;
}

void AudioManager::load_sound_effects() {
    Mixer& m = mixer();
    if (!m.open || m.effects_loaded) return;
    // Marked before the loop, so files that fail are not retried on later calls.
    m.effects_loaded = true;
    std::string failed;
    for (std::string_view name : sfx::ALL) {
        const std::string file = get_asset_path("sounds/effects/" + std::string(name) + ".wav");
        std::shared_ptr<Mix_Chunk> chunk(Mix_LoadWAV(file.c_str()), free_chunk);
        if (!chunk) {
            failed += (failed.empty() ? "" : ", ") + std::string(name);
            continue;
        }
        Mix_VolumeChunk(chunk.get(), to_mix_volume(config().Sound_Volume));
        m.effects[std::string(name)] = std::move(chunk);
    }
    if (!failed.empty())
        print_line("[!] Sound effects missing or unreadable (played as silence): " + failed);
}

void AudioManager::set_muted(bool muted) { mixer().muted = muted; }

bool AudioManager::muted() { return mixer().muted; }

// Music and channels are halted before their data is freed. effects_loaded is reset so a reopened
// mixer loads the effects again.
void AudioManager::shutdown() {
    Mixer& m = mixer();
    if (!m.open) return;
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    m.music.reset();
    m.pending_track.reset();
    m.effects.clear();
    m.effects_loaded = false;
    Mix_CloseAudio();
    m.open = false;
}

std::string AudioManager::resolve_path(const std::string& path) {
    static const std::string prefix = "client/assets/";
    // "client/assets/x" becomes get_asset_path("x"); any other path is returned as it is.
    if (path.rfind(prefix, 0) == 0) return get_asset_path(path.substr(prefix.size()));
    return path;
}

namespace {

// Loads `path` into the music channel and starts it (fading in over `fade_ms` when above 0).
bool start_track(const std::string& path, int loops, int fade_ms) {
    Mixer& m = mixer();
    const std::string file = resolve_case_insensitive(AudioManager::resolve_path(path));
    // The old track is halted before reset frees it. Clearing the queued track keeps update_music
    // from starting it over this one.
    Mix_HaltMusic();
    m.pending_track.reset();
    m.music.reset(Mix_LoadMUS(file.c_str()));
    if (!m.music) {
        print_line("[!] Could not load music " + file + ": " + Mix_GetError());
        return false;
    }
    ++m.loads;
    const int started = fade_ms > 0 ? Mix_FadeInMusic(m.music.get(), loops, fade_ms) : Mix_PlayMusic(m.music.get(), loops);
    if (started != 0) {
        print_line("[!] Could not play music " + file + ": " + Mix_GetError());
        return false;
    }
    return true;
}

}  // namespace

void AudioManager::play_music(const std::string& name, int loops, double start_pos) {
    auto it = music_tracks.find(name);
    const std::string path = it != music_tracks.end() ? it->second : name;
    // The same track is not restarted while it really plays; it starts again if it has stopped.
    if (current_track == path && is_playing && is_music_playing()) return;
    if (!mixer().open) return;
    if (!start_track(path, loops, 0)) return;
    if (start_pos > 0.0) Mix_SetMusicPosition(start_pos);
    current_track = path;
    is_playing = true;
}

void AudioManager::fade_to_music(const std::string& name, int fade_ms) {
    auto it = music_tracks.find(name);
    const std::string path = it != music_tracks.end() ? it->second : name;
    Mixer& m = mixer();
    if (!m.open) return;
    // A fade-out already under way is not restarted. The new path only replaces the queued one, so
    // a return to the fading track queues it again.
    const bool fading_out = Mix_FadingMusic() == MIX_FADING_OUT;
    if (current_track == path && is_playing && is_music_playing() && !fading_out) return;
    current_track = path;
    is_playing = true;
    // With nothing playing, there is nothing to wait for, and the track fades in at once.
    if (!is_music_playing()) {
        start_track(path, -1, fade_ms);
        return;
    }
    m.pending_track = path;
    m.pending_fade_ms = fade_ms;
    if (!fading_out) Mix_FadeOutMusic(fade_ms);
}

void AudioManager::update_music() {
    Mixer& m = mixer();
    // Runs each frame, but starts the queued track only once the music has gone silent.
    // start_track then clears the queue.
    if (!m.open || !m.pending_track || Mix_PlayingMusic()) return;
    const std::string path = *m.pending_track;
    start_track(path, -1, m.pending_fade_ms);
}

void AudioManager::play_sound(const std::string& name, const SoundPlacement* placement) {
    Mixer& m = mixer();
    auto it = sounds.find(name);
    if (!m.open || it == sounds.end() || !it->second) return;
    // The budget picks a channel for this effect, asking the callback whether a channel is busy. A
    // busy pick is halted before reuse.
    const int ch = m.budget.claim(name, [](int channel) { return Mix_Playing(channel) != 0; });
    Mix_HaltChannel(ch);
    const SoundPlacement where = placement ? *placement : SoundPlacement{};
    Mix_Volume(ch, to_mix_volume(where.gain));
    Mix_SetPanning(ch, where.left_level(), where.right_level());
    Mix_PlayChannel(ch, it->second.get(), 0);
}

int AudioManager::music_loads() { return mixer().loads; }

void AudioManager::stop_music() {
    if (mixer().open) Mix_HaltMusic();
    // The queue is cleared even with the mixer closed, so a queued track never starts after a
    // stop.
    mixer().pending_track.reset();
    is_playing = false;
}

bool AudioManager::is_music_playing() const { return mixer().open && Mix_PlayingMusic() != 0; }

void AudioManager::set_music_volume(double volume) {
    if (mixer().open) Mix_VolumeMusic(to_mix_volume(volume));
}

void AudioManager::set_sound_volume(double volume) {
    // The chunks are shared, so this changes the volume for every manager.
    for (auto& [name, chunk] : sounds)
        if (chunk) Mix_VolumeChunk(chunk.get(), to_mix_volume(volume));
}

}  // namespace vd
