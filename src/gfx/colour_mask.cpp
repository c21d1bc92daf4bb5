#include "gfx/colour_mask.h"

#include "gfx/raster.h"

#include <algorithm>
#include <limits>
#include <tuple>

namespace vd {
namespace {

constexpr std::uint32_t RGB_BITS = 0x00FFFFFFu;
constexpr std::uint8_t SLOT_LABEL = 255;
constexpr std::size_t MAX_BUTTONS = 250;

std::uint32_t pack(MaskRgb c) {
    return (static_cast<std::uint32_t>(c.r) << 16) | (static_cast<std::uint32_t>(c.g) << 8) | c.b;
}

const std::uint32_t* row_of(const SDL_Surface* s, int y) {
    return reinterpret_cast<const std::uint32_t*>(static_cast<const Uint8*>(s->pixels) +
                                                   static_cast<std::size_t>(y) * static_cast<std::size_t>(s->pitch));
}

Uint8 mix(Uint8 dst, Uint8 src, int alpha) {
    return static_cast<Uint8>(dst + ((static_cast<int>(src) - dst) * alpha) / 255);
}

// One pixel of `target` with `colour` blended over it at the colour's alpha.
void blend_pixel(SDL_Surface* target, int x, int y, SDL_Color colour) {
    const SDL_PixelFormat* f = target->format;
    Uint8* p = static_cast<Uint8*>(target->pixels) + static_cast<std::size_t>(y) * static_cast<std::size_t>(target->pitch) +
               static_cast<std::size_t>(x) * f->BytesPerPixel;
    Uint32 value = 0;
    switch (f->BytesPerPixel) {
        case 4: value = *reinterpret_cast<Uint32*>(p); break;
        case 2: value = *reinterpret_cast<Uint16*>(p); break;
        case 1: value = *p; break;
        default: return;  // 24-bit surfaces are not used by the client
    }
    Uint8 r, g, b, a;
    SDL_GetRGBA(value, f, &r, &g, &b, &a);
    const int alpha = colour.a;
    const Uint8 out_a = f->Amask ? static_cast<Uint8>(alpha + (a * (255 - alpha)) / 255) : 255;
    const Uint32 out = SDL_MapRGBA(f, mix(r, colour.r, alpha), mix(g, colour.g, alpha), mix(b, colour.b, alpha), out_a);
    switch (f->BytesPerPixel) {
        case 4: *reinterpret_cast<Uint32*>(p) = out; break;
        case 2: *reinterpret_cast<Uint16*>(p) = static_cast<Uint16>(out); break;
        default: *p = static_cast<Uint8>(out); break;
    }
}

}  // namespace

bool ColourMask::Region::contains(int x, int y) const {
    if (count_ == 0 || x < box_.x || y < box_.y || x >= box_.x + box_.w || y >= box_.y + box_.h) return false;
    return bits_[static_cast<std::size_t>(y - box_.y) * static_cast<std::size_t>(box_.w) +
                 static_cast<std::size_t>(x - box_.x)] != 0;
}

void ColourMask::Region::blend_onto(SDL_Surface* target, SDL_Color colour) const {
    if (!target || count_ == 0 || colour.a == 0) return;
    const int x0 = std::max(box_.x, 0), y0 = std::max(box_.y, 0);
    const int x1 = std::min(box_.x + box_.w, target->w), y1 = std::min(box_.y + box_.h, target->h);
    if (x0 >= x1 || y0 >= y1) return;
    const bool locked = SDL_MUSTLOCK(target) && SDL_LockSurface(target) == 0;
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* bits = bits_.data() + static_cast<std::size_t>(y - box_.y) * static_cast<std::size_t>(box_.w);
        for (int x = x0; x < x1; ++x)
            if (bits[x - box_.x]) blend_pixel(target, x, y, colour);
    }
    if (locked) SDL_UnlockSurface(target);
}

ColourMask::ColourMask(const SDL_Surface* loaded, int width, int height) {
    if (!loaded || width <= 0 || height <= 0) return;
    SurfacePtr scaled = scale(loaded, width, height);
    read(scaled.get());
}

ColourMask::ColourMask(const SDL_Surface* mask) {
    if (!mask) return;
    if (mask->format->format == SDL_PIXELFORMAT_ARGB8888 && !SDL_MUSTLOCK(mask)) {
        read(mask);
    } else {
        SurfacePtr copy = copy_surface(mask);
        read(copy.get());
    }
}

void ColourMask::read(const SDL_Surface* mask) {
    if (!mask || mask->w <= 0 || mask->h <= 0) return;
    w_ = mask->w;
    h_ = mask->h;
    rgb_.resize(static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_));
    for (int y = 0; y < h_; ++y) {
        const std::uint32_t* src = row_of(mask, y);
        std::uint32_t* dst = rgb_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w_);
        for (int x = 0; x < w_; ++x) dst[x] = src[x] & RGB_BITS;
    }
}

MaskRgb ColourMask::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return {};
    const std::uint32_t v = rgb_[static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x)];
    return {static_cast<Uint8>(v >> 16), static_cast<Uint8>(v >> 8), static_cast<Uint8>(v)};
}

std::vector<std::optional<MaskBounds>> ColourMask::bounds(const std::vector<MaskRgb>& colours) const {
    std::vector<std::optional<MaskBounds>> out(colours.size());
    std::vector<std::uint32_t> packed;
    for (const MaskRgb& c : colours) packed.push_back(pack(c));
    constexpr std::size_t NONE = std::numeric_limits<std::size_t>::max();
    for (int y = 0; y < h_; ++y) {
        const std::uint32_t* row = rgb_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w_);
        std::uint32_t last_value = ~0u;  // never a masked RGB value
        std::size_t last_index = NONE;
        for (int x = 0; x < w_; ++x) {
            const std::uint32_t v = row[x];
            if (v != last_value) {
                last_value = v;
                last_index = NONE;
                for (std::size_t i = 0; i < packed.size(); ++i)
                    if (packed[i] == v) {
                        last_index = i;
                        break;
                    }
            }
            if (last_index == NONE) continue;
            std::optional<MaskBounds>& b = out[last_index];
            if (!b) {
                b = MaskBounds{x, y, x, y};
            } else {
                b->min_x = std::min(b->min_x, x);
                b->max_x = std::max(b->max_x, x);
                b->max_y = y;  // rows are visited top to bottom
            }
        }
    }
    return out;
}

ColourMask::Regions ColourMask::regions(const std::vector<MaskRgb>& buttons, MaskRgb slot,
                                        std::size_t max_slots) const {
    Regions result;
    const std::size_t n_buttons = std::min(buttons.size(), MAX_BUTTONS);
    result.buttons.resize(buttons.size());
    if (rgb_.empty()) return result;

    // Label every pixel: 0 none, i + 1 for button i, SLOT_LABEL for the slot colour.
    const std::size_t total = rgb_.size();
    std::vector<std::uint8_t> label(total, 0);
    std::vector<std::optional<MaskBounds>> button_bounds(n_buttons);
    const std::uint32_t slot_value = pack(slot);
    std::vector<std::uint32_t> packed;
    for (std::size_t i = 0; i < n_buttons; ++i) packed.push_back(pack(buttons[i]));
    for (int y = 0; y < h_; ++y) {
        const std::size_t base = static_cast<std::size_t>(y) * static_cast<std::size_t>(w_);
        for (int x = 0; x < w_; ++x) {
            const std::uint32_t v = rgb_[base + static_cast<std::size_t>(x)];
            for (std::size_t i = 0; i < n_buttons; ++i) {
                if (packed[i] != v) continue;
                label[base + static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(i + 1);
                std::optional<MaskBounds>& b = button_bounds[i];
                if (!b) {
                    b = MaskBounds{x, y, x, y};
                } else {
                    b->min_x = std::min(b->min_x, x);
                    b->max_x = std::max(b->max_x, x);
                    b->max_y = y;
                }
                break;
            }
            // A colour listed both as a button and as the slot counts as the button.
            if (v == slot_value && label[base + static_cast<std::size_t>(x)] == 0)
                label[base + static_cast<std::size_t>(x)] = SLOT_LABEL;
        }
    }

    for (std::size_t i = 0; i < n_buttons; ++i) {
        if (!button_bounds[i]) continue;
        const MaskBounds& b = *button_bounds[i];
        SDL_Rect box{b.min_x, b.min_y, b.max_x - b.min_x + 1, b.max_y - b.min_y + 1};
        std::vector<std::uint8_t> bits(static_cast<std::size_t>(box.w) * static_cast<std::size_t>(box.h), 0);
        std::size_t count = 0;
        for (int y = box.y; y < box.y + box.h; ++y)
            for (int x = box.x; x < box.x + box.w; ++x)
                if (label[static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x)] == i + 1) {
                    bits[static_cast<std::size_t>(y - box.y) * static_cast<std::size_t>(box.w) +
                         static_cast<std::size_t>(x - box.x)] = 1;
                    ++count;
                }
        result.buttons[i] = Region(box, std::move(bits), count);
    }

    // Slot patches. Each patch is the same set of pixels whichever of its pixels the fill starts
    // from, so the label image is walked row by row; the order of discovery of a column-by-column
    // scan (leftmost column first, then topmost pixel of that column) is recorded for each patch.
    struct Found {
        int first_x, first_y;  // the patch's first pixel in a column-by-column scan
        Region region;
    };
    std::vector<Found> found;
    std::vector<std::size_t> stack;
    std::vector<std::size_t> pixels;
    for (std::size_t start = 0; start < total; ++start) {
        if (label[start] != SLOT_LABEL) continue;
        pixels.clear();
        stack.clear();
        stack.push_back(start);
        label[start] = 0;  // visited
        int min_x = w_, min_y = h_, max_x = -1, max_y = -1, first_y = h_;
        while (!stack.empty()) {
            const std::size_t p = stack.back();
            stack.pop_back();
            pixels.push_back(p);
            const int x = static_cast<int>(p % static_cast<std::size_t>(w_));
            const int y = static_cast<int>(p / static_cast<std::size_t>(w_));
            if (x < min_x) {
                min_x = x;
                first_y = y;
            } else if (x == min_x && y < first_y) {
                first_y = y;
            }
            min_y = std::min(min_y, y);
            max_x = std::max(max_x, x);
            max_y = std::max(max_y, y);
            auto visit = [&](std::size_t q) {
                if (label[q] == SLOT_LABEL) {
                    label[q] = 0;
                    stack.push_back(q);
                }
            };
            if (x + 1 < w_) visit(p + 1);
            if (x > 0) visit(p - 1);
            if (y + 1 < h_) visit(p + static_cast<std::size_t>(w_));
            if (y > 0) visit(p - static_cast<std::size_t>(w_));
        }
        SDL_Rect box{min_x, min_y, max_x - min_x + 1, max_y - min_y + 1};
        std::vector<std::uint8_t> bits(static_cast<std::size_t>(box.w) * static_cast<std::size_t>(box.h), 0);
        for (std::size_t p : pixels) {
            const int x = static_cast<int>(p % static_cast<std::size_t>(w_));
            const int y = static_cast<int>(p / static_cast<std::size_t>(w_));
            bits[static_cast<std::size_t>(y - box.y) * static_cast<std::size_t>(box.w) + static_cast<std::size_t>(x - box.x)] = 1;
        }
        found.push_back({min_x, first_y, Region(box, std::move(bits), pixels.size())});
    }
    // Column-by-column discovery order, then a stable sort by top row.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return std::tie(a.first_x, a.first_y) < std::tie(b.first_x, b.first_y);
    });
    std::stable_sort(found.begin(), found.end(),
                     [](const Found& a, const Found& b) { return a.region.box_.y < b.region.box_.y; });
    for (std::size_t i = 0; i < found.size() && i < max_slots; ++i) result.slots.push_back(std::move(found[i].region));
    return result;
}

}  // namespace vd
