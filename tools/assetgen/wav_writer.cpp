/*
 * Builds a whole WAV file in memory: a 44-byte header (RIFF, 16-byte fmt chunk, data chunk
 * header), then each sample as signed 16-bit little-endian, all appended in order by the byte
 * helpers.
 */
#include "wav_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace vd::gen {

namespace {

// Writes the low byte first, as WAV requires: 0x0A0B0C0D becomes 0D 0C 0B 0A.
void put_u32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void put_u16(std::vector<unsigned char>& out, std::uint16_t v) {
    out.push_back(static_cast<unsigned char>(v & 0xff));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

void put_tag(std::vector<unsigned char>& out, const std::string& tag) { out.insert(out.end(), tag.begin(), tag.end()); }

}  // namespace

std::vector<unsigned char> encode_wav(const std::vector<float>& samples, int sample_rate, int channels) {
    // Two bytes per value; interleaved stereo values all count.
    const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<unsigned char> out;
    out.reserve(44 + data_bytes);
    put_tag(out, "RIFF");
    // RIFF size omits its own 8-byte tag and size field: 44 − 8 = 36, plus the data.
    put_u32(out, 36 + data_bytes);
    put_tag(out, "WAVE");
    put_tag(out, "fmt ");
    put_u32(out, 16);
    put_u16(out, 1);  // PCM
    put_u16(out, static_cast<std::uint16_t>(channels));
    put_u32(out, static_cast<std::uint32_t>(sample_rate));
    put_u32(out, static_cast<std::uint32_t>(sample_rate * channels * 2));
    put_u16(out, static_cast<std::uint16_t>(channels * 2));
    put_u16(out, 16);
    put_tag(out, "data");
    put_u32(out, data_bytes);
    for (float s : samples) {
        // 0.5 gives 16383.5, rounding to 16384; −1 gives −32767, so −32768 never appears.
        const auto v = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
        put_u16(out, static_cast<std::uint16_t>(v));
    }
    return out;
}

}  // namespace vd::gen
