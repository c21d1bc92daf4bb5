/*
 * Turns interleaved stereo float samples into MP3 bytes with LAME. One encoder is set up with the
 * same input and output rate, joint stereo, 160 kbit/s, an ID3v2-only title and artist, and no VBR
 * info tag. The floats are converted to 16-bit PCM and fed in chunks of 8192 frames, and the
 * flushed tail is appended last. A unique_ptr with LameDeleter owns the handle, so lame_close also
 * runs when one of the errors is thrown.
 */
#include "mp3_encoder.h"

#include <lame.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace vd::gen {

namespace {

struct LameDeleter {
    void operator()(lame_global_flags* g) const { lame_close(g); }
};

}  // namespace

std::vector<unsigned char> encode_mp3(const std::vector<float>& samples, int sample_rate, const std::string& title) {
    std::unique_ptr<lame_global_flags, LameDeleter> lame(lame_init());
    if (!lame) {
        throw std::runtime_error("lame_init failed");
    }
    lame_set_in_samplerate(lame.get(), sample_rate);
    lame_set_out_samplerate(lame.get(), sample_rate);
    lame_set_num_channels(lame.get(), 2);
    lame_set_mode(lame.get(), JOINT_STEREO);
    lame_set_brate(lame.get(), 160);
    lame_set_quality(lame.get(), 7);
    lame_set_bWriteVbrTag(lame.get(), 0);
    id3tag_init(lame.get());
    id3tag_v2_only(lame.get());
    id3tag_set_title(lame.get(), title.c_str());
    id3tag_set_artist(lame.get(), "Valdrenn");
    if (lame_init_params(lame.get()) < 0) {
        throw std::runtime_error("lame_init_params failed");
    }
    // A frame is one left-right pair; with an odd sample count the last sample is converted but
    // never handed to the encoder.
    const std::size_t frames = samples.size() / 2;
    std::vector<short> pcm(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Clamping to [-1, 1] before scaling keeps the result inside short's range; for example
        // 0.5 gives 16383.5, which rounds to 16384.
        pcm[i] = static_cast<short>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    }
    std::vector<unsigned char> out;
    const int chunk = 8192;
    // 1.25 × 8192 + 7200 = 17440 bytes, sized from the chunk so that one call's output fits; the
    // flush reuses the same buffer.
    std::vector<unsigned char> buffer(static_cast<std::size_t>(1.25 * chunk + 7200));
    for (std::size_t start = 0; start < frames; start += chunk) {
        const int n = static_cast<int>(std::min<std::size_t>(chunk, frames - start));
        // n counts frames per channel, so the PCM pointer moves two shorts per frame.
        const int written = lame_encode_buffer_interleaved(lame.get(), pcm.data() + start * 2, n, buffer.data(),
                                                           static_cast<int>(buffer.size()));
        if (written < 0) {
            throw std::runtime_error("lame_encode_buffer_interleaved failed");
        }
        out.insert(out.end(), buffer.begin(), buffer.begin() + written);
    }
    // The flush writes out what the encoder still holds internally; without it the end of the
    // audio would be missing.
    const int tail = lame_encode_flush(lame.get(), buffer.data(), static_cast<int>(buffer.size()));
    if (tail > 0) {
        out.insert(out.end(), buffer.begin(), buffer.begin() + tail);
    }
    return out;
}

}  // namespace vd::gen
