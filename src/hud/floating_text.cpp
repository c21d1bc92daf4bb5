#include "hud/floating_text.h"

#include "common/whole_number.h"
#include "gfx/raster.h"

#include <algorithm>

namespace vd {

namespace {

// The text in its colour over a one-pixel dark outline, so that it reads over sky and grass alike.
SurfacePtr outlined(const Font& font, const std::string& text, SDL_Color color) {
    SurfacePtr face = font.render(text, color);
    SurfacePtr shade = font.render(text, SDL_Color{20, 16, 12, 255});
    if (!face || !shade) return face;
    SurfacePtr out = create_surface(face->w + 2, face->h + 2);
    if (!out) return face;
    for (int dy = 0; dy <= 2; ++dy)
        for (int dx = 0; dx <= 2; ++dx)
            if (dx != 1 || dy != 1) blit(shade.get(), out.get(), dx, dy);
    blit(face.get(), out.get(), 1, 1);
    return out;
}

}  // namespace

FloatingText::FloatingText(double x, double y, std::string text, SDL_Color color, int font_size, double lifetime)
    : x_(x), y_(y), text_(std::move(text)), lifetime_(std::max(0.1, lifetime)) {
    rendered_ = outlined(Font::default_font(font_size), text_, color);
}

bool FloatingText::update(double dt) {
    age_ += dt;
    y_ += velocity_y_ * dt;
    velocity_y_ *= SLOWDOWN;
    return age_ < lifetime_;
}

int FloatingText::opacity() const {
    // Full for the first half of its life, then fading out.
    const double left = 1.0 - std::clamp((age_ / lifetime_ - 0.5) * 2.0, 0.0, 1.0);
    return static_cast<int>(255 * left);
}

void FloatingText::draw(SDL_Surface* surface, int camera_x, int camera_y) {
    if (!surface || !rendered_) return;
    set_alpha(rendered_.get(), static_cast<Uint8>(opacity()));
    // The position comes from the server: pinned, so that the sums below stay inside int.
    blit(rendered_.get(), surface, pixel_int(x_) - camera_x - rendered_->w / 2, pixel_int(y_) - camera_y);
}

}  // namespace vd
