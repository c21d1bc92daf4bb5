#pragma once
// A mixer on SDL's "disk" audio driver, which writes what a player would hear into a file, in a
// resource tree of short generated clips; and ways to read that file back.
#include "audio/audio_manager.h"

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vd::test {

// A mono 16-bit WAV: a sine of `hz` at `amplitude` (0..1) for `seconds`.
std::vector<unsigned char> tone_wav(double hz, double amplitude, double seconds);

// Interleaved stereo 16-bit samples of the disk driver's file.
struct Heard {
    std::vector<std::int16_t> samples;
    // From sample frame `from` (inclusive) to `to` (exclusive; -1: the end).
    int peak(std::size_t from = 0, long long to = -1) const;
    double rms(int channel, std::size_t from = 0, long long to = -1) const;
    std::size_t frames() const { return samples.size() / 2; }
    // Samples at full scale, where a mix has clipped.
    std::size_t clipped() const;
};

class DiskAudio {
public:
    static constexpr double CLIP_SECONDS = 0.25;
    static constexpr double CLIP_AMPLITUDE = 0.2;

    // Writes every effect as a tone of its own pitch (or, for names in `broken`, garbage; names in
    // `missing` not at all), the menu track, and opens the mixer on the disk driver.
    explicit DiskAudio(const std::vector<std::string>& missing = {}, const std::vector<std::string>& broken = {});
    ~DiskAudio();
    DiskAudio(const DiskAudio&) = delete;
    DiskAudio& operator=(const DiskAudio&) = delete;

    // Sample frames in the output so far.
    std::size_t frames_written() const;
    // Waits (generous deadline) until the output holds at least `frames` frames.
    bool wait_for_frames(std::size_t frames) const;
    // Waits until no effect channel plays any more.
    bool wait_until_quiet() const;
    // Closes the mixer (so the file is complete) and reads it.
    Heard close_and_read();

    const std::filesystem::path& base() const { return base_; }

private:
    std::filesystem::path base_;
    std::filesystem::path output_;
    std::string saved_base_;
    bool open_ = false;
};

// Waits for `condition` up to `seconds`, polling.
bool wait_until(const std::function<bool()>& condition, double seconds = 10.0);

}  // namespace vd::test
