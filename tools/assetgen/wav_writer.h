// 16-bit PCM WAV files from float samples: the same samples give the same bytes.
#pragma once

#include <vector>

namespace vd::gen {

// `samples` in [-1, 1] (clamped), interleaved when `channels` is 2.
std::vector<unsigned char> encode_wav(const std::vector<float>& samples, int sample_rate, int channels);

}  // namespace vd::gen
