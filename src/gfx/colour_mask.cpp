/*
 * Reads a mask image, scaled by nearest neighbour to a requested size, in which flat colours mark
 * areas. bounds finds the box each listed colour covers. regions collects each button colour's
 * pixels, plus the separate connected patches of one slot colour. A Region stores its pixels as
 * horizontal runs sorted by row, with a per-row index for hit tests, and can blend a colour over
 * those pixels on a target surface. Every lookup at the scaled size goes through the column and
 * row tables built by _attach, so it reads only source pixels.
 */
#include "gfx/colour_mask.h"

#include <algorithm>
#include <limits>
#include <tuple>

namespace vd {
namespace {

// Packs a colour as 0xRRGGBB with a zero top byte, the same layout at() decodes from mask values.
std::uint32_t pack(MaskRgb c) {
    return (static_cast<std::uint32_t>(c.r) << 16) | (static_cast<std::uint32_t>(c.g) << 8) | c.b;
}

// Linear blend with integer division: alpha 255 gives src and alpha 0 gives dst. For example, dst
// 100, src 200 and alpha 128 give 100 + 12800 / 255 = 150.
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
    // Alpha "over" rule: colour alpha 128 on destination alpha 255 gives 128 + 255 * 127 / 255 =
    // 255. A surface without an alpha channel always gets an opaque result.
    const Uint8 out_a = f->Amask ? static_cast<Uint8>(alpha + (a * (255 - alpha)) / 255) : 255;
    const Uint32 out = SDL_MapRGBA(f, mix(r, colour.r, alpha), mix(g, colour.g, alpha), mix(b, colour.b, alpha), out_a);
    switch (f->BytesPerPixel) {
        case 4: *reinterpret_cast<Uint32*>(p) = out; break;
        case 2: *reinterpret_cast<Uint16*>(p) = static_cast<Uint16>(out); break;
        default: *p = static_cast<Uint8>(out); break;
    }
}

// One bit per pixel of the scaled mask.
class BitGrid {
public:
    // One bit per pixel, packed into 64-bit words and rounded up: a 100 x 3 grid needs 300 bits,
    // so 5 words.
    BitGrid(int w, int h) : w_(w), words_((static_cast<std::size_t>(w) * static_cast<std::size_t>(h) + 63) / 64, 0) {}
    bool test(int x, int y) const {
        const std::size_t i = index(x, y);
        return (words_[i >> 6] >> (i & 63)) & 1u;
    }
    void set(int x, int y) {
        const std::size_t i = index(x, y);
        words_[i >> 6] |= std::uint64_t{1} << (i & 63);
    }

private:
    // Row-major bit index; callers keep x and y inside the grid.
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x);
    }
    int w_;
    std::vector<std::uint64_t> words_;
};

void widen(std::optional<MaskBounds>& b, int x0, int x1, int y) {
    if (!b) {
        b = MaskBounds{x0, y, x1, y};
        return;
    }
    b->min_x = std::min(b->min_x, x0);
    b->max_x = std::max(b->max_x, x1);
    // Rows arrive in increasing order, so the last row seen is the bottom and min_y stays at the
    // first row.
    b->max_y = y;  // rows are visited top to bottom
}

}  // namespace

ColourMask::Region::Region(std::vector<Run> runs) : runs_(std::move(runs)) {
    if (runs_.empty()) return;
    // Sorted by row, then start column, so each row's runs lie together, which row_start_ relies
    // on.
    std::sort(runs_.begin(), runs_.end(), [](const Run& a, const Run& b) { return std::tie(a.y, a.x0) < std::tie(b.y, b.x0); });
    int min_x = runs_.front().x0, max_x = runs_.front().x1;
    for (const Run& r : runs_) {
        min_x = std::min(min_x, r.x0);
        max_x = std::max(max_x, r.x1);
        // Runs are inclusive: x0 3 to x1 5 counts 3 pixels.
        count_ += static_cast<std::size_t>(r.x1 - r.x0 + 1);
    }
    // Since runs are sorted by row, the box spans from the first run's row to the last run's row.
    box_ = {min_x, runs_.front().y, max_x - min_x + 1, runs_.back().y - runs_.front().y + 1};
    // h + 1 entries: the runs of box row r lie from row_start_[r] up to row_start_[r + 1], and the
    // last entry equals the run count.
    row_start_.assign(static_cast<std::size_t>(box_.h) + 1, 0);
    std::size_t i = 0;
    for (int row = 0; row <= box_.h; ++row) {
        while (i < runs_.size() && runs_[i].y - box_.y < row) ++i;
        row_start_[static_cast<std::size_t>(row)] = static_cast<std::uint32_t>(i);
    }
}

bool ColourMask::Region::contains(int x, int y) const {
    // Empty regions and points outside the box are refused before the row lookup, which keeps row
    // inside row_start_.
    if (count_ == 0 || x < box_.x || y < box_.y || x >= box_.x + box_.w || y >= box_.y + box_.h) return false;
    const std::size_t row = static_cast<std::size_t>(y - box_.y);
    for (std::uint32_t i = row_start_[row]; i < row_start_[row + 1]; ++i)
        if (runs_[i].x0 <= x && x <= runs_[i].x1) return true;
    return false;
}

void ColourMask::Region::blend_onto(SDL_Surface* target, SDL_Color colour) const {
    if (!target || count_ == 0 || colour.a == 0) return;
    // Locks only a surface that needs locking, and unlocks only what it locked.
    const bool locked = SDL_MUSTLOCK(target) && SDL_LockSurface(target) == 0;
    for (const Run& r : runs_) {
        // Runs are clipped to the target: rows outside are skipped and columns are clamped to
        // 0..w-1. A run lying wholly off one side gives x0 > x1 and draws nothing.
        if (r.y < 0 || r.y >= target->h) continue;
        const int x0 = std::max(r.x0, 0), x1 = std::min(r.x1, target->w - 1);
        for (int x = x0; x <= x1; ++x) blend_pixel(target, x, r.y, colour);
    }
    if (locked) SDL_UnlockSurface(target);
}

ColourMask::ColourMask(const SDL_Surface* loaded, int width, int height) { _attach(loaded, width, height); }

// With a null mask, source_ stays null, so at() returns a default MaskRgb and bounds and regions
// return empty results.
ColourMask::ColourMask(const SDL_Surface* mask) {
    if (mask) _attach(mask, mask->w, mask->h);
}

void ColourMask::_attach(const SDL_Surface* mask, int width, int height) {
    // A zero or negative size, or an empty mask, leaves source_ null.
    if (!mask || mask->w <= 0 || mask->h <= 0 || width <= 0 || height <= 0) return;
    // Masks in another format, or ones that need locking, are read through a copy owned by
    // converted_. source_ points into that copy, so the copy lives as long as the ColourMask.
    if (mask->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_MUSTLOCK(mask)) {
        converted_ = copy_surface(mask);
        if (!converted_) return;
        source_ = converted_.get();
    } else {
        source_ = mask;
    }
    w_ = width;
    h_ = height;
    // The nearest source pixel of each scaled pixel: column x * source width / width, likewise rows.
    xs_.resize(static_cast<std::size_t>(w_));
    ys_.resize(static_cast<std::size_t>(h_));
    // A 200-pixel-wide mask scaled to 100 reads columns 0, 2, 4 and so on; scaled to 400, it reads
    // each column twice. The 64-bit product keeps large sizes from overflowing.
    for (int x = 0; x < w_; ++x) xs_[static_cast<std::size_t>(x)] = static_cast<int>(static_cast<long long>(x) * source_->w / w_);
    for (int y = 0; y < h_; ++y) ys_[static_cast<std::size_t>(y)] = static_cast<int>(static_cast<long long>(y) * source_->h / h_);
}

// Start of the source row that scaled row y is read from.
const std::uint32_t* ColourMask::_source_row(int y) const {
    return reinterpret_cast<const std::uint32_t*>(static_cast<const Uint8*>(source_->pixels) +
                                                   static_cast<std::size_t>(ys_[static_cast<std::size_t>(y)]) *
                                                       static_cast<std::size_t>(source_->pitch));
}

MaskRgb ColourMask::at(int x, int y) const {
    // Outside the scaled size, or without a mask, the result is a default MaskRgb.
    if (!source_ || x < 0 || y < 0 || x >= w_ || y >= h_) return {};
    const std::uint32_t v = _value(_source_row(y), x);
    return {static_cast<Uint8>(v >> 16), static_cast<Uint8>(v >> 8), static_cast<Uint8>(v)};
}

// One entry per requested colour, in the same order; a colour that appears nowhere stays nullopt.
std::vector<std::optional<MaskBounds>> ColourMask::bounds(const std::vector<MaskRgb>& colours) const {
    std::vector<std::optional<MaskBounds>> out(colours.size());
    if (!source_) return out;
    std::vector<std::uint32_t> packed;
    for (const MaskRgb& c : colours) packed.push_back(pack(c));
    // Per row, the first and last column of each colour; a row scaled from the same source row as
    // the previous one has the same columns.
    std::vector<std::pair<int, int>> row_span(colours.size());
    int previous_source_row = -1;
    for (int y = 0; y < h_; ++y) {
        if (ys_[static_cast<std::size_t>(y)] != previous_source_row) {
            previous_source_row = ys_[static_cast<std::size_t>(y)];
            std::fill(row_span.begin(), row_span.end(), std::pair{-1, -1});
            const std::uint32_t* row = _source_row(y);
            // ~0u has a non-zero top byte, which no packed colour has, so the first pixel of a row
            // always triggers a lookup.
            std::uint32_t last_value = ~0u;  // never a masked RGB value
            std::size_t last_index = packed.size();
            for (int x = 0; x < w_; ++x) {
                const std::uint32_t v = _value(row, x);
                // Consecutive pixels of one colour reuse the last lookup, so std::find runs once
                // per colour change rather than once per pixel.
                if (v != last_value) {
                    last_value = v;
                    last_index = static_cast<std::size_t>(std::find(packed.begin(), packed.end(), v) - packed.begin());
                }
                // last_index equal to the list size means the pixel's colour is not one of those
                // asked for.
                if (last_index == packed.size()) continue;
                auto& span = row_span[last_index];
                if (span.first < 0) span.first = x;
                span.second = x;
            }
        }
        // Runs for every scaled row, including rows that reuse the previous source row's spans, so
        // max_y reaches the last scaled row.
        for (std::size_t i = 0; i < row_span.size(); ++i)
            if (row_span[i].first >= 0) widen(out[i], row_span[i].first, row_span[i].second, y);
    }
    return out;
}

// Button pixels are collected as runs per colour. Slot pixels are flood-filled into 4-connected
// patches, returned top to bottom, at most max_slots of them.
ColourMask::Regions ColourMask::regions(const std::vector<MaskRgb>& buttons, MaskRgb slot,
                                        std::size_t max_slots) const {
    Regions result;
    result.buttons.resize(buttons.size());
    if (!source_) return result;
    std::vector<std::uint32_t> packed;
    for (const MaskRgb& c : buttons) packed.push_back(pack(c));
    const std::uint32_t slot_value = pack(slot);
    // A colour listed both as a button and as the slot counts as the button.
    const bool slot_is_button = std::find(packed.begin(), packed.end(), slot_value) != packed.end();
    // Always false when the slot colour is also a button, so no patches are filled then.
    auto is_slot = [&](int x, int y) { return !slot_is_button && _value(_source_row(y), x) == slot_value; };

    std::vector<std::vector<Region::Run>> button_runs(buttons.size());
    struct Found {
        int first_x, first_y;  // the patch's first pixel in a column-by-column scan
        Region region;
    };
    std::vector<Found> found;
    BitGrid visited(w_, h_);
    std::vector<std::pair<int, int>> seeds;
    std::vector<Region::Run> runs;

    // Each patch is the same set of pixels whichever of its pixels the fill starts from, so the
    // mask is walked row by row, and the order in which a column-by-column scan would have met each
    // patch (leftmost column first, then topmost pixel of that column) is recorded with it.
    auto fill = [&](int sx, int sy) {
        runs.clear();
        seeds.clear();
        seeds.emplace_back(sx, sy);
        while (!seeds.empty()) {
            auto [x, y] = seeds.back();
            seeds.pop_back();
            // A seed may have been covered by another run after it was pushed; such seeds are
            // skipped.
            if (visited.test(x, y) || !is_slot(x, y)) continue;
            // Extends left and right through unvisited slot pixels to the widest run on this row
            // that contains the seed.
            int x0 = x, x1 = x;
            while (x0 > 0 && !visited.test(x0 - 1, y) && is_slot(x0 - 1, y)) --x0;
            while (x1 + 1 < w_ && !visited.test(x1 + 1, y) && is_slot(x1 + 1, y)) ++x1;
            for (int i = x0; i <= x1; ++i) visited.set(i, y);
            runs.push_back({y, x0, x1});
            // Pushes one seed per stretch of open slot pixels directly above and below the run.
            // Only vertical and horizontal neighbours join, never diagonals.
            for (int ny : {y + 1, y - 1}) {
                if (ny < 0 || ny >= h_) continue;
                const std::uint32_t* row = _source_row(ny);
                bool in_run = false;
                for (int i = x0; i <= x1; ++i) {
                    const bool open = !visited.test(i, ny) && !slot_is_button && _value(row, i) == slot_value;
                    if (open && !in_run) seeds.emplace_back(i, ny);
                    in_run = open;
                }
            }
        }
        // Finds the patch's leftmost column and the topmost pixel in it: the first pixel a
        // column-by-column scan would meet.
        int first_x = runs.front().x0, first_y = runs.front().y;
        for (const Region::Run& r : runs)
            if (r.x0 < first_x || (r.x0 == first_x && r.y < first_y)) {
                first_x = r.x0;
                first_y = r.y;
            }
        found.push_back({first_x, first_y, Region(runs)});
    };

    for (int y = 0; y < h_; ++y) {
        const std::uint32_t* row = _source_row(y);
        std::uint32_t last_value = ~0u;
        std::size_t last_index = packed.size();
        int run_start = 0;
        // Runs of one button colour along the row.
        auto close_run = [&](int end_x) {
            // Records a run only if its colour is a listed button. The call at x = 0 closes
            // nothing, because last_index starts past the list.
            if (last_index < packed.size()) button_runs[last_index].push_back({y, run_start, end_x});
        };
        for (int x = 0; x < w_; ++x) {
            const std::uint32_t v = _value(row, x);
            if (v != last_value) {
                close_run(x - 1);
                last_value = v;
                last_index = static_cast<std::size_t>(std::find(packed.begin(), packed.end(), v) - packed.begin());
                run_start = x;
            }
            // Each unvisited slot pixel starts a fill. A fill marks its whole patch visited, so
            // every patch is filled exactly once.
            if (v == slot_value && !slot_is_button && !visited.test(x, y)) fill(x, y);
        }
        close_run(w_ - 1);
    }
    for (std::size_t i = 0; i < buttons.size(); ++i) result.buttons[i] = Region(std::move(button_runs[i]));

    // Column-by-column discovery order, then a stable sort by top row.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return std::tie(a.first_x, a.first_y) < std::tie(b.first_x, b.first_y);
    });
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.region.bounding_box().y < b.region.bounding_box().y;
    });
    // Patches beyond max_slots are dropped after sorting, so the topmost ones are kept; max_slots
    // 0 gives none.
    for (std::size_t i = 0; i < found.size() && i < max_slots; ++i) result.slots.push_back(std::move(found[i].region));
    return result;
}

}  // namespace vd
