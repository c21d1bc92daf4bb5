/*
 * Backs every Frame with one shared State that copies point to, so a sheet frame is cut and scaled
 * at most once however many copies exist. A sheet frame holds the sheet and its rectangle until
 * make() first runs under the once_flag; that run cuts the rows, scales them and drops the sheet.
 */
#include "player/frame.h"

#include "gfx/raster.h"

#include <atomic>
#include <cstring>

namespace vd {

struct Frame::State {
    std::once_flag once;
    std::atomic<bool> made{false};
    SharedSurface surface;
    SharedSurface sheet;  // released once the frame is made
    SDL_Rect area{0, 0, 0, 0};
    int width = 0;
    int height = 0;
};

namespace {

// The pixels of `area` (inside the sheet) as a surface of their own.
SurfacePtr cut(const SDL_Surface* sheet, const SDL_Rect& area) {
    // Either pitch may exceed width times 4, so rows are copied one at a time; the 4 bytes per
    // pixel rely on the ARGB8888 sheet the constructor asks for.
    SurfacePtr out = create_surface(area.w, area.h);
    if (!out) return out;
    const auto* src = static_cast<const Uint8*>(sheet->pixels);
    auto* dst = static_cast<Uint8*>(out->pixels);
    for (int y = 0; y < area.h; ++y) {
        std::memcpy(dst + static_cast<size_t>(y) * out->pitch,
                    src + static_cast<size_t>(area.y + y) * sheet->pitch + static_cast<size_t>(area.x) * 4,
                    static_cast<size_t>(area.w) * 4);
    }
    return out;
}

}  // namespace

Frame::Frame(SharedSurface surface) {
    if (!surface) return;
    state_ = std::make_shared<State>();
    state_->width = surface->w;
    state_->height = surface->h;
    state_->surface = std::move(surface);
    // Spends the once_flag with a no-op, so make() never tries to cut from the empty sheet of a
    // ready-made frame.
    std::call_once(state_->once, [] {});
    state_->made = true;
}

Frame::Frame(SharedSurface sheet, const SDL_Rect& area, int width, int height) : state_(std::make_shared<State>()) {
    state_->sheet = std::move(sheet);
    state_->area = area;
    state_->width = width;
    state_->height = height;
}

int Frame::width() const { return state_ ? state_->width : 0; }
int Frame::height() const { return state_ ? state_->height : 0; }

const SharedSurface* Frame::make() const {
    if (!state_) return nullptr;
    State& s = *state_;
    std::call_once(s.once, [&s] {
        SurfacePtr part = cut(s.sheet.get(), s.area);
        s.surface = share(scale(part.get(), s.width, s.height));
        // Drops this frame's share of the sheet; the sheet itself lives on while any other holder
        // keeps a share.
        s.sheet.reset();
        s.made = true;
    });
    return &s.surface;
}

SharedSurface Frame::surface() const {
    const SharedSurface* made_surface = make();
    return made_surface ? *made_surface : nullptr;
}

SDL_Surface* Frame::get() const {
    const SharedSurface* made_surface = make();
    return made_surface ? made_surface->get() : nullptr;
}

bool Frame::made() const { return state_ && state_->made.load(); }

}  // namespace vd
