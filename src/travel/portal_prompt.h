#pragma once
// "↑ Travel to Emberfold" over the portal the player stands in, while the server speaks travel.
#include <SDL.h>

#include <string>
#include <vector>

#include "common/portal_link.h"
#include "gfx/font.h"
#include "gfx/surface.h"

namespace vd {

class PortalPrompt {
public:
    static constexpr int FONT_SIZE = 30;
    static constexpr int GAP = 18;  // pixels between the disc's top and the prompt's band
    static constexpr SDL_Color TEXT{255, 244, 214, 255};

    // The first portal leading somewhere whose drawn disc the box touches; null when none does.
    static const PortalLink* in_reach(const std::vector<PortalLink>& portals, double x, double y, double w, double h);
    static std::string text_for(const std::string& title);

    // The prompt centred over the portal's disc, for the camera at (cam_x, cam_y).
    void draw(SDL_Surface* world, const PortalLink& portal, const std::string& title, int cam_x, int cam_y);

private:
    Font font_;
    SurfacePtr rendered_;
    std::string rendered_text_;
};

}  // namespace vd
