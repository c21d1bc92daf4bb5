// The swing's latency: from a key press to its first audible samples leaving the mixer. The mixer runs
// on SDL's "disk" driver (44.1 kHz, 1024-frame buffers, paced in real time, into /dev/null) with the effects;
// a frame loop at 60 frames a second takes the key from the event queue as the game does and the sound
// goes through WorldSound. SDL_mixer's post-mix hook notes when each buffer leaves the mixer; the first
// buffer that holds a sample above -40 dBFS after a press gives that press's latency (and, counted from
// the frame's play call, the mixer's share of it). The disk driver has no queue of its own: a real
// device adds its own buffering on top.
#include "bench_registry.h"

#include "audio/audio_manager.h"
#include "entities/client_enemy_manager.h"
#include "sound/world_sound.h"

#include <SDL.h>
#include <unistd.h>

#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

using vd::bench::now_ms;

constexpr int PRESSES = 12;
constexpr double FRAME_MS = 1000.0 / 60.0;
constexpr int AUDIBLE = 328;  // -40 dBFS

struct Written {
    double at_ms;
    std::uintmax_t bytes;  // mixed so far, this buffer included
};

// Keeps each buffer as it leaves the mixer for the device, and the time it left (SDL_mixer's post-mix
// hook, on the audio thread): fixed storage written by that thread, read once it has stopped.
class MixLog {
public:
    static constexpr std::size_t CAPACITY = 4096;                       // buffers
    static constexpr std::size_t MAX_SAMPLES = 10 * 44100 * 2;           // ten seconds of stereo
    MixLog() : samples_(MAX_SAMPLES) { Mix_SetPostMix(&MixLog::note, this); }
    ~MixLog() { Mix_SetPostMix(nullptr, nullptr); }
    std::vector<Written> log() const {
        return {entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(std::min(count_.load(), CAPACITY))};
    }
    std::vector<std::int16_t> samples() const {
        return {samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(bytes_ / 2, MAX_SAMPLES))};
    }

private:
    static void note(void* self, Uint8* stream, int len) {
        auto* log = static_cast<MixLog*>(self);
        const std::size_t at = log->bytes_ / 2;
        const std::size_t n = static_cast<std::size_t>(len) / 2;
        if (at + n <= MAX_SAMPLES) std::memcpy(log->samples_.data() + at, stream, n * 2);
        log->bytes_ += static_cast<std::uintmax_t>(len);
        const std::size_t i = log->count_.load();
        if (i < CAPACITY) log->entries_[i] = {now_ms(), log->bytes_};
        log->count_.store(i + 1);
    }
    std::vector<std::int16_t> samples_;
    std::array<Written, CAPACITY> entries_{};
    std::uintmax_t bytes_ = 0;
    std::atomic<std::size_t> count_{0};
};

}  // namespace

VD_BENCH(sound_latency) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);  // the samples are taken as they leave the mixer
    SDL_InitSubSystem(SDL_INIT_AUDIO | SDL_INIT_EVENTS);
    std::vector<double> presses;
    std::vector<double> played;  // when the frame that took each press asked for the swing
    std::vector<Written> log;
    std::vector<std::int16_t> samples;
    bool loaded = false;
    {
        vd::AudioManager audio;
        loaded = audio.sounds.count("swing") > 0;
        vd::WorldSound sound(audio, vd::Json(1));
        vd::ClientEnemyManager enemies;
        MixLog mixed;
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> phase(0.0, FRAME_MS);
        // The presses come from another thread at any moment of a frame, as a keyboard's do.
        std::thread keyboard([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            for (int i = 0; i < PRESSES; ++i) {
                std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(320 + phase(rng)));
                SDL_Event press{};
                press.type = SDL_KEYDOWN;
                press.key.keysym.sym = SDLK_LCTRL;
                presses.push_back(now_ms());
                SDL_PushEvent(&press);
            }
        });
        const double end = now_ms() + 200 + PRESSES * (320 + FRAME_MS) + 400;
        double next_frame = now_ms();
        while (now_ms() < end) {
            bool attacking = false;
            SDL_Event event;
            while (SDL_PollEvent(&event)) attacking = attacking || event.type == SDL_KEYDOWN;
            sound.after_input(attacking, false);
            if (attacking) played.push_back(now_ms());
            next_frame += FRAME_MS;
            const double wait = next_frame - now_ms();
            if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(wait));
        }
        keyboard.join();
        Mix_Pause(-1);
        log = mixed.log();
        samples = mixed.samples();
    }
    vd::AudioManager::shutdown();
    SDL_QuitSubSystem(SDL_INIT_AUDIO | SDL_INIT_EVENTS);
    setenv("SDL_AUDIODRIVER", "dummy", 1);  // the other benchmarks stay silent
    if (!loaded) return {{"swing_latency_ms (no effects found)", -1, "ms"}};
    // Each press: the first audible sample after its time, and when the buffer holding it left the mixer.
    std::vector<double> latencies, mixer_waits;
    std::size_t from_sample = 0;
    for (std::size_t p = 0; p < presses.size() && p < played.size(); ++p) {
        const double pressed = presses[p];
        auto written_after = std::find_if(log.begin(), log.end(), [&](const Written& w) { return w.at_ms >= pressed; });
        if (written_after == log.end()) break;
        // Samples of the buffers that left before the press were mixed before it.
        std::size_t s = std::max<std::size_t>(from_sample, written_after == log.begin() ? 0 : (written_after - 1)->bytes / 2);
        while (s < samples.size() && std::abs(static_cast<int>(samples[s])) < AUDIBLE) ++s;
        if (s >= samples.size()) break;
        const auto heard = std::find_if(log.begin(), log.end(), [&](const Written& w) { return w.bytes > s * 2; });
        if (heard == log.end()) break;
        latencies.push_back(heard->at_ms - pressed);
        mixer_waits.push_back(heard->at_ms - played[p]);
        from_sample = s + static_cast<std::size_t>(0.3 * vd::AudioManager::RATE) * 2;  // past this swing
    }
    if (latencies.empty()) return {{"swing_latency_ms (nothing heard)", -1, "ms"}};
    std::sort(latencies.begin(), latencies.end());
    std::sort(mixer_waits.begin(), mixer_waits.end());
    // The mixer's cadence: one buffer every 23.2 ms on a machine with time to spare.
    std::vector<double> intervals;
    for (std::size_t i = 1; i < log.size(); ++i) intervals.push_back(log[i].at_ms - log[i - 1].at_ms);
    std::sort(intervals.begin(), intervals.end());
    const double interval_p90 = intervals.empty() ? -1 : intervals[intervals.size() * 9 / 10];
    return {{"swing_latency_median_ms", latencies[latencies.size() / 2], "ms"},
            {"swing_latency_max_ms", latencies.back(), "ms"},
            {"swing_play_to_mixed_median_ms", mixer_waits[mixer_waits.size() / 2], "ms"},
            {"swing_play_to_mixed_max_ms", mixer_waits.back(), "ms"},
            {"swing_presses_heard", static_cast<double>(latencies.size()), "of 12"},
            {"mixer_buffer_interval_p90_ms", interval_p90, "ms"},
            {"mixer_buffer_ms", 1000.0 * vd::AudioManager::BUFFER_FRAMES / vd::AudioManager::RATE, "ms"}};
}
