/*
 * Decodes a tile layer's data text into 32-bit cell values, with decode choosing the path. CSV
 * text is split on commas. Base64 text is decoded to bytes, inflated if needed with zlib, gzip or
 * zstd under a limit of four bytes per cell, then read as little-endian words. Each failure throws
 * std::runtime_error with a message naming the problem.
 */
#include "common/tmx_data_decoder.h"

#include <zlib.h>
#include <zstd.h>

#include <array>
#include <charconv>
#include <memory>
#include <stdexcept>

namespace vd {

namespace {

// Only these four characters count as space, in CSV tokens and in base64 text alike.
bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

// Returns -1 for any character outside the alphabet, including '=', which the caller handles
// before asking.
int base64_value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// With 10 bytes for 3 cells, this reads "layer data has 10 bytes, expected 12 (3 tiles)".
std::string size_error(std::size_t got_bytes, std::size_t cells) {
    return "layer data has " + std::to_string(got_bytes) + " bytes, expected " + std::to_string(cells * 4) +
           " (" + std::to_string(cells) + " tiles)";
}

}  // namespace

std::vector<std::uint32_t> TmxDataDecoder::decode_csv(std::string_view text) {
    std::vector<std::uint32_t> out;
    text = trim(text);
    // Empty text yields no values, and decode then reports a count mismatch unless it expects zero
    // cells.
    if (text.empty()) return out;
    std::size_t pos = 0;
    while (true) {
        std::size_t comma = text.find(',', pos);
        // Each token is trimmed, so "1, 2\n,3" reads 1, 2 and 3.
        std::string_view token = trim(text.substr(pos, comma == std::string_view::npos ? text.npos : comma - pos));
        std::uint64_t value = 0;
        // Reading into 64 bits lets a value past 32 bits be refused instead of wrapping.
        // from_chars takes only decimal digits, so a sign, a blank token or trailing junk fails.
        auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
        // The message cuts the token to 20 characters and counts positions from 1.
        if (token.empty() || ec != std::errc() || end != token.data() + token.size() || value > 0xFFFFFFFFull)
            throw std::runtime_error("bad CSV value '" + std::string(token.substr(0, 20)) + "' at position " +
                                     std::to_string(out.size() + 1));
        out.push_back(static_cast<std::uint32_t>(value));
        if (comma == std::string_view::npos) break;
        pos = comma + 1;
        // Tiled ends some CSV rows with a trailing comma before the closing tag.
        if (trim(text.substr(pos)).empty()) break;
    }
    return out;
}

std::string TmxDataDecoder::decode_base64(std::string_view text) {
    std::string out;
    // Every four symbols give three bytes, so this reserve covers the whole output.
    out.reserve(text.size() * 3 / 4);
    std::uint32_t acc = 0;
    int bits = 0;
    std::size_t symbols = 0;
    std::size_t padding = 0;
    for (char c : text) {
        // Whitespace is skipped anywhere, including inside groups of four symbols.
        if (is_space(c)) continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        int v = base64_value(c);
        // A symbol after any '=' is refused, so padding may only end the text.
        if (v < 0 || padding > 0) throw std::runtime_error("invalid base64 data");
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        ++symbols;
        // Each byte goes out as soon as 8 bits have gathered. The last under-8 bits are dropped,
        // and the high bits of acc only fall off the unsigned shift. "TWE=" has 3 symbols, 18
        // bits, and gives 2 bytes.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((acc >> bits) & 0xFF));
        }
    }
    // A lone last symbol (a count of 1 mod 4) cannot make a byte, and any padding must bring the
    // total to a multiple of four.
    if (symbols % 4 == 1 || padding > 2 || (padding > 0 && (symbols + padding) % 4 != 0))
        throw std::runtime_error("invalid base64 data");
    return out;
}

std::string TmxDataDecoder::inflate(std::string_view data, bool gzip, std::size_t limit) {
    z_stream zs{};
    // A windowBits of 15 reads a zlib header, and adding 16 makes zlib expect a gzip header
    // instead.
    if (inflateInit2(&zs, gzip ? 15 + 16 : 15) != Z_OK) throw std::runtime_error("cannot start zlib");
    // The guard runs inflateEnd on every exit, including each throw below.
    std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&zs, inflateEnd);
    std::string out;
    std::array<char, 16384> buffer{};
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    const char* kind = gzip ? "gzip" : "zlib";
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        zs.next_out = reinterpret_cast<Bytef*>(buffer.data());
        zs.avail_out = static_cast<uInt>(buffer.size());
        rc = ::inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            throw std::runtime_error(std::string("corrupt ") + kind + " data" + (zs.msg ? std::string(": ") + zs.msg : ""));
        // Only the part of the buffer that inflate filled this round is appended.
        out.append(buffer.data(), buffer.size() - zs.avail_out);
        // The limit is checked after each chunk, so output stops within one buffer of it. The
        // message reports limit / 4 tiles.
        if (out.size() > limit) throw std::runtime_error(size_error(out.size(), limit / 4) + " or more");
        // Z_OK with all input used and output space left means the stream stopped before its end.
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0)
            throw std::runtime_error(std::string("truncated ") + kind + " data");
    }
    return out;
}

std::string TmxDataDecoder::zstd_decompress(std::string_view data, std::size_t limit) {
    // The stream is freed by ZSTD_freeDStream on every exit, thrown or not.
    std::unique_ptr<ZSTD_DStream, std::size_t (*)(ZSTD_DStream*)> ds(ZSTD_createDStream(), ZSTD_freeDStream);
    if (!ds) throw std::runtime_error("cannot start zstd");
    ZSTD_initDStream(ds.get());
    std::string out;
    std::array<char, 16384> buffer{};
    ZSTD_inBuffer in{data.data(), data.size(), 0};
    // rc starts non-zero so the loop runs at least once. ZSTD_decompressStream returns 0 only when
    // a frame is complete.
    std::size_t rc = 1;
    while (rc != 0) {
        ZSTD_outBuffer o{buffer.data(), buffer.size(), 0};
        rc = ZSTD_decompressStream(ds.get(), &o, &in);
        if (ZSTD_isError(rc)) throw std::runtime_error(std::string("corrupt zstd data: ") + ZSTD_getErrorName(rc));
        out.append(buffer.data(), o.pos);
        if (out.size() > limit) throw std::runtime_error(size_error(out.size(), limit / 4) + " or more");
        // A frame still open with all input read and room left in the buffer has been cut short.
        if (rc != 0 && in.pos == in.size && o.pos < o.size) throw std::runtime_error("truncated zstd data");
    }
    return out;
}

std::vector<std::uint32_t> TmxDataDecoder::decode(std::string_view text, const std::string& encoding,
                                                  const std::string& compression, std::size_t cell_count) {
    std::vector<std::uint32_t> cells;
    if (encoding == "csv") {
        // CSV carries no compression, so naming one is an error.
        if (!compression.empty()) throw std::runtime_error("compression '" + compression + "' needs base64 encoding");
        cells = decode_csv(text);
        if (cells.size() != cell_count)
            throw std::runtime_error("layer data has " + std::to_string(cells.size()) + " tiles, expected " +
                                     std::to_string(cell_count));
        return cells;
    }
    if (encoding != "base64") throw std::runtime_error("unknown encoding '" + encoding + "'");
    std::string bytes = decode_base64(text);
    // Four bytes per cell. This also serves as the decompression limit, so an oversized stream
    // stops early.
    const std::size_t expected = cell_count * 4;
    if (compression == "zlib" || compression == "gzip")
        bytes = inflate(bytes, compression == "gzip", expected);
    else if (compression == "zstd")
        bytes = zstd_decompress(bytes, expected);
    else if (!compression.empty())
        throw std::runtime_error("unknown compression '" + compression + "'");
    // This also catches uncompressed base64 of the wrong length.
    if (bytes.size() != expected) throw std::runtime_error(size_error(bytes.size(), cell_count));
    cells.resize(cell_count);
    for (std::size_t i = 0; i < cell_count; ++i) {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + i * 4);
        // Little-endian: the bytes 01 00 00 80 give 0x80000001.
        cells[i] = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                   (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    }
    return cells;
}

}  // namespace vd
