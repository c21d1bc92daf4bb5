// MP3 encoding with LAME: constant bit rate, no encoder tag, so the same samples give the same bytes.
#include <string>
#include <vector>

#pragma once

namespace vd::gen {

std::vector<unsigned char> encode_mp3(const std::vector<float>& interleaved_stereo, int sample_rate,
                                      const std::string& title);

}  // namespace vd::gen
