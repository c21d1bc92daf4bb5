/*
 * Encodes a Canvas into PNG bytes held in memory, using libpng. `encode_png` copies the pixels
 * into one RGBA byte buffer and a table of row pointers. `PngWriteStruct` owns libpng's write and
 * info structures and frees them however encoding ends. `write_image` declares the header, fixes
 * compression and filters, and streams the output through `append_bytes` into the caller's vector.
 * A libpng error longjmps back to the `setjmp` in `write_image`, which returns false, and
 * `encode_png` turns that into an exception.
 */
#include "png_writer.h"

#include <png.h>

#include <csetjmp>
#include <stdexcept>

namespace vd::gen {
namespace {

// libpng's write callback: the io pointer is the vector registered by `png_set_write_fn`, and each
// chunk of output is appended to it.
void append_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Output goes straight into the vector, so there is nothing to flush.
void no_flush(png_structp) {}

// libpng reports errors by longjmp: this function holds no object with a destructor, so nothing is
// skipped when it jumps back. `rows` are RGBA rows; for an opaque picture libpng drops the fourth byte.
bool write_image(png_structp png, png_infop info, int width, int height, bool opaque, png_bytepp rows,
                 std::vector<unsigned char>* out) {
    // `setjmp` returns 0 when first called. It returns nonzero only when libpng jumps back after
    // an error, in which case the write is abandoned.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, append_bytes, no_flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 6);
    // The compression level and the set of filters (None, Sub, Up and Paeth; Average is left out)
    // are fixed, so identical pixels give identical bytes.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE | PNG_FILTER_SUB | PNG_FILTER_UP | PNG_FILTER_PAETH);
    png_write_info(png, info);
    // For an RGB header, the filler setting makes libpng read 4 bytes per input pixel and discard
    // the fourth. This lets the same RGBA rows serve both colour types.
    if (opaque) png_set_filler(png, 0, PNG_FILLER_AFTER);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

class PngWriteStruct {
public:
    PngWriteStruct() {
        png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        if (png_) info_ = png_create_info_struct(png_);
        // If creating the info structure fails, the write structure is still freed before
        // throwing.
        if (!png_ || !info_) {
            png_destroy_write_struct(&png_, &info_);
            throw std::runtime_error("libpng: out of memory");
        }
    }
    ~PngWriteStruct() { png_destroy_write_struct(&png_, &info_); }
    PngWriteStruct(const PngWriteStruct&) = delete;
    PngWriteStruct& operator=(const PngWriteStruct&) = delete;

    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

private:
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

}  // namespace

std::vector<unsigned char> encode_png(const Canvas& canvas, bool opaque) {
    const int w = canvas.width();
    const int h = canvas.height();
    // The size is computed in `size_t` so large canvases do not overflow `int`. Pixels are copied
    // row-major, assuming `pixels()` holds exactly width × height entries.
    std::vector<unsigned char> rgba(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < canvas.pixels().size(); ++i) {
        const Rgba c = canvas.pixels()[i];
        rgba[i * 4] = c.r;
        rgba[i * 4 + 1] = c.g;
        rgba[i * 4 + 2] = c.b;
        rgba[i * 4 + 3] = c.a;
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(h));
    // Row pointers point into `rgba`, which stays alive until encoding finishes.
    for (int y = 0; y < h; ++y) rows[y] = rgba.data() + static_cast<std::size_t>(y) * w * 4;
    std::vector<unsigned char> out;
    // `writer` is built after `out` and destroyed first, freeing libpng's structures before the
    // bytes are returned.
    PngWriteStruct writer;
    if (!write_image(writer.png(), writer.info(), w, h, opaque, rows.data(), &out))
        throw std::runtime_error("libpng could not encode a " + std::to_string(w) + "x" + std::to_string(h) + " picture");
    return out;
}

}  // namespace vd::gen
