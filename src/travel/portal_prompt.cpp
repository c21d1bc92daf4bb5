/*
 * Finds the portal the player touches and draws its travel prompt, a text band centred above the
 * portal's disc. The font loads on the first draw, and the text is rendered again only when the
 * title changes.
 */
#include "travel/portal_prompt.h"

#include "common/whole_number.h"
#include "core/config.h"
#include "gfx/raster.h"

namespace vd {

const PortalLink* PortalPrompt::in_reach(const std::vector<PortalLink>& portals, double x, double y, double w, double h) {
    for (const PortalLink& portal : portals)
        if (portal.target_map && portal.touches_box(x, y, w, h)) return &portal;
    return nullptr;
}

std::string PortalPrompt::text_for(const std::string& title) { return "\xE2\x86\x91 Travel to " + title; }

void PortalPrompt::draw(SDL_Surface* world, const PortalLink& portal, const std::string& title, int cam_x, int cam_y) {
    if (!world) return;
    const std::string text = text_for(title);
    if (!font_.valid()) font_ = Font::system(config().FONT_NAME, FONT_SIZE);
    if (!rendered_ || rendered_text_ != text) {
        rendered_ = font_.render(text, TEXT);
        rendered_text_ = text;
    }
    if (!rendered_) return;
    const int pad = 10;
    // Map files are trusted less than code: a centre far outside any map is pinned well inside int.
    const int centre_x = pixel_int(portal.x) - cam_x;
    // For example, a portal at y 400 with drawn radius 30 and the camera at y 100 gives a bottom
    // of 400 - 30 - 18 - 100 = 252, and the band rises the text height plus pad above that.
    const int bottom = pixel_int(portal.y) - portal.drawn_radius() - GAP - cam_y;
    const SDL_Rect band{centre_x - rendered_->w / 2 - pad, bottom - rendered_->h - pad, rendered_->w + 2 * pad,
                        rendered_->h + pad};
    fill_rect_blend(world, band, SDL_Color{10, 8, 24, 170});
    // The band is pad taller than the text, and the text sits pad/2 down, so 5 pixels show above
    // and below it.
    blit(rendered_.get(), world, band.x + pad, band.y + pad / 2);
}

}  // namespace vd
