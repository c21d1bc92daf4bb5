#include "png_writer.h"

#include <zlib.h>

#include <cstdlib>
#include <stdexcept>

namespace vd::gen {
namespace {

void put_u32(std::vector<unsigned char>& out, unsigned long v) {
    out.push_back(static_cast<unsigned char>((v >> 24) & 0xff));
    out.push_back(static_cast<unsigned char>((v >> 16) & 0xff));
    out.push_back(static_cast<unsigned char>((v >> 8) & 0xff));
    out.push_back(static_cast<unsigned char>(v & 0xff));
}

void put_chunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data) {
    put_u32(out, data.size());
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    put_u32(out, crc);
}

// Chooses per row the filter (none, sub, up, paeth) with the smallest sum of absolute values.
std::vector<unsigned char> filtered_rows(const Canvas& canvas, int channels) {
    const int w = canvas.width();
    const int h = canvas.height();
    const std::size_t stride = static_cast<std::size_t>(w) * channels;
    std::vector<unsigned char> raw(stride * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Rgba c = canvas.pixels()[static_cast<std::size_t>(y) * w + x];
            unsigned char* p = &raw[y * stride + static_cast<std::size_t>(x) * channels];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            if (channels == 4) {
                p[3] = c.a;
            }
        }
    }
    std::vector<unsigned char> out;
    out.reserve((stride + 1) * h);
    std::vector<unsigned char> best(stride);
    std::vector<unsigned char> trial(stride);
    for (int y = 0; y < h; ++y) {
        const unsigned char* row = &raw[y * stride];
        const unsigned char* prev = y > 0 ? &raw[(y - 1) * stride] : nullptr;
        long best_score = -1;
        unsigned char best_type = 0;
        for (unsigned char type = 0; type < 5; ++type) {
            if (type == 3) {
                continue;  // average: rarely best for flat art
            }
            long score = 0;
            for (std::size_t i = 0; i < stride; ++i) {
                const int a = i >= static_cast<std::size_t>(channels) ? row[i - channels] : 0;
                const int b = prev ? prev[i] : 0;
                const int c = (prev && i >= static_cast<std::size_t>(channels)) ? prev[i - channels] : 0;
                int pred = 0;
                if (type == 1) {
                    pred = a;
                } else if (type == 2) {
                    pred = b;
                } else if (type == 4) {
                    const int p = a + b - c;
                    const int pa = std::abs(p - a);
                    const int pb = std::abs(p - b);
                    const int pc = std::abs(p - c);
                    pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
                }
                const unsigned char v = static_cast<unsigned char>(row[i] - pred);
                trial[i] = v;
                score += v < 128 ? v : 256 - v;
            }
            if (best_score < 0 || score < best_score) {
                best_score = score;
                best_type = type;
                best.swap(trial);
            }
        }
        out.push_back(best_type);
        out.insert(out.end(), best.begin(), best.end());
    }
    return out;
}

}  // namespace

std::vector<unsigned char> encode_png(const Canvas& canvas, bool opaque) {
    const int channels = opaque ? 3 : 4;
    const std::vector<unsigned char> rows = filtered_rows(canvas, channels);
    uLongf packed_size = compressBound(static_cast<uLong>(rows.size()));
    std::vector<unsigned char> packed(packed_size);
    if (compress2(packed.data(), &packed_size, rows.data(), static_cast<uLong>(rows.size()), 6) != Z_OK) {
        throw std::runtime_error("zlib compression failed");
    }
    packed.resize(packed_size);

    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<unsigned char> ihdr;
    put_u32(ihdr, static_cast<unsigned long>(canvas.width()));
    put_u32(ihdr, static_cast<unsigned long>(canvas.height()));
    ihdr.push_back(8);
    ihdr.push_back(opaque ? 2 : 6);
    ihdr.push_back(0);
    ihdr.push_back(0);
    ihdr.push_back(0);
    put_chunk(png, "IHDR", ihdr);
    put_chunk(png, "IDAT", packed);
    put_chunk(png, "IEND", {});
    return png;
}

}  // namespace vd::gen
