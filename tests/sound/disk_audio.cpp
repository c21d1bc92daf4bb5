/*
 * Supports sound tests that play through SDL's disk audio driver and then inspect what was mixed.
 * DiskAudio builds a per-process asset tree of generated effect tones and copied music tracks, and
 * points the resource base at it. It also sends SDL's output to a raw file. A test plays sounds
 * and waits on the frame count or on silence, then calls close_and_read to get a Heard of
 * interleaved stereo 16-bit samples. Heard offers peak, RMS and clip counts over frame ranges. The
 * destructor restores the config, the resource base and the mute state.
 */
#include "disk_audio.h"

#include "core/config.h"
#include "core/resource_path.h"
#include "sound/effect_names.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace vd::test {

namespace fs = std::filesystem;

namespace {

// Appends v least significant byte first, as WAV fields are little-endian, e.g. 44100 in 4 bytes
// gives 0x44 0xAC 0x00 0x00.
void put(std::vector<unsigned char>& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void write_file(const fs::path& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A negative end means through the last frame; otherwise the end is capped at the frames heard.
std::size_t end_of(const Heard& heard, long long to) {
    return to < 0 ? heard.frames() : std::min(heard.frames(), static_cast<std::size_t>(to));
}

}  // namespace

// Builds a mono 16-bit PCM WAV at 44100 Hz. For 0.5 s there are 22050 frames and 44100 data bytes,
// so the RIFF size field is 44136.
std::vector<unsigned char> tone_wav(double hz, double amplitude, double seconds) {
    const int rate = 44100;
    const auto frames = static_cast<std::uint32_t>(seconds * rate);
    std::vector<unsigned char> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    put(out, 36 + frames * 2, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(out, 16, 4);
    put(out, 1, 2);
    put(out, 1, 2);
    put(out, rate, 4);
    put(out, rate * 2, 4);
    put(out, 2, 2);
    put(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put(out, frames * 2, 4);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double v = amplitude * std::sin(2.0 * M_PI * hz * i / rate);
        // Scales to the int16 range and rounds, then stores the two's-complement bits as an
        // unsigned 16-bit field.
        put(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767.0))), 2);
    }
    return out;
}

// Largest absolute sample over both channels of the frames from `from` up to the end.
int Heard::peak(std::size_t from, long long to) const {
    int peak = 0;
    for (std::size_t f = from; f < end_of(*this, to); ++f)
        for (int c = 0; c < 2; ++c) peak = std::max(peak, std::abs(static_cast<int>(samples[2 * f + c])));
    return peak;
}

// Samples of one channel are read every second slot; an empty range yields 0 rather than dividing
// by zero.
double Heard::rms(int channel, std::size_t from, long long to) const {
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t f = from; f < end_of(*this, to); ++f, ++n) {
        const double v = samples[2 * f + static_cast<std::size_t>(channel)];
        sum += v * v;
    }
    return n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
}

// Counts samples at or beyond full scale in either direction, so -32768 counts too.
std::size_t Heard::clipped() const {
    return static_cast<std::size_t>(
        std::count_if(samples.begin(), samples.end(), [](std::int16_t s) { return s >= 32767 || s <= -32767; }));
}

DiskAudio::DiskAudio(const std::vector<std::string>& missing, const std::vector<std::string>& broken) {
    base_ = fs::temp_directory_path() / ("vd_sound_" + std::to_string(::getpid()));
    fs::remove_all(base_);
    fs::create_directories(base_ / "client/assets/sounds/effects");
    fs::create_directories(base_ / "client/assets/sounds/music");
    double hz = 300;
    // Each effect gets its own tone, 340 Hz for the first and 40 Hz higher for each next. The step
    // happens before the missing check, so skipping a name does not shift the others' frequencies.
    for (std::string_view name : sfx::ALL) {
        hz += 40;
        const std::string stem(name);
        if (std::find(missing.begin(), missing.end(), stem) != missing.end()) continue;
        const fs::path file = base_ / "client/assets/sounds/effects" / (stem + ".wav");
        // Broken names get a short malformed file in place of a tone.
        if (std::find(broken.begin(), broken.end(), stem) != broken.end())
            write_file(file, {'R', 'I', 'F', 'F', 0x10, 0, 0, 0, 'n', 'o', 'p', 'e'});
        else
            write_file(file, tone_wav(hz, CLIP_AMPLITUDE, CLIP_SECONDS));
    }
    for (const char* track : {"The Fall of Arcana", "Wayfarer's Meadow", "Hearth of Valdrenn", "The Ogre's Hollow"})
        fs::copy_file(fs::path(VALDRENN_FIXTURES) / "audio/tone.mp3", base_ / "client/assets/sounds/music" / (std::string(track) + ".mp3"));
    saved_base_ = resource_base();
    set_resource_base(base_.string());
    output_ = base_ / "heard.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output_.c_str(), 1);
    // With the disk driver, volume at 1.0 and the asset base set, audio starts only after all
    // files exist.
    unsetenv("SDL_DISKAUDIODELAY");  // one buffer's time between buffers: the mixer runs in real time
    config().Sound_Volume = 1.0;
    SDL_InitSubSystem(SDL_INIT_AUDIO);
    open_ = true;
}

// Audio is shut down only if close_and_read has not already done so. The temp tree is removed with
// an error code, so a failure does not throw from the destructor.
DiskAudio::~DiskAudio() {
    if (open_) {
        AudioManager::shutdown();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    AudioManager::set_muted(false);
    config() = Config();
    set_resource_base(saved_base_);
    std::error_code ec;
    fs::remove_all(base_, ec);
}

std::size_t DiskAudio::frames_written() const {
    std::error_code ec;
    const auto size = fs::file_size(output_, ec);
    // Four bytes per frame, two 16-bit channels; before the file exists this reports 0.
    return ec ? 0 : static_cast<std::size_t>(size / 4);
}

bool DiskAudio::wait_for_frames(std::size_t frames) const {
    return wait_until([&] { return frames_written() >= frames; });
}

bool DiskAudio::wait_until_quiet() const {
    // Mix_Playing(-1) counts every channel still playing.
    return wait_until([] { return Mix_Playing(-1) == 0; });
}

// The mixer and SDL audio are stopped before reading, so no frames are appended during the read.
// An odd trailing byte is dropped.
Heard DiskAudio::close_and_read() {
    AudioManager::shutdown();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
    Heard heard;
    std::ifstream in(output_, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    heard.samples.resize(bytes.size() / 2);
    for (std::size_t i = 0; i < heard.samples.size(); ++i)
        heard.samples[i] = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                                     (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return heard;
}

// Polls every 2 ms. It returns false only once the deadline has passed with the condition still
// false.
bool wait_until(const std::function<bool()>& condition, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace vd::test
