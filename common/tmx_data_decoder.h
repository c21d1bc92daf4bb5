#pragma once
// Turns the text of a tile layer's <data> element into raw cell values.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vd {

class TmxDataDecoder {
public:
    // encoding: "csv" or "base64"; compression (base64 only): "" (none), "zlib", "gzip" or "zstd".
    // Exactly `cell_count` values must come out. Throws std::runtime_error describing the problem.
    static std::vector<std::uint32_t> decode(std::string_view text, const std::string& encoding,
                                             const std::string& compression, std::size_t cell_count);

    static std::vector<std::uint32_t> decode_csv(std::string_view text);
    static std::string decode_base64(std::string_view text);
    // Inflates at most `limit` bytes; more is an error (a wrong size, or a bomb).
    static std::string inflate(std::string_view data, bool gzip, std::size_t limit);
    static std::string zstd_decompress(std::string_view data, std::size_t limit);
};

}  // namespace vd
