/*
 * Places a map NPC at its placement's box, cuts its idle strip into equal frames and plays them
 * forward and back by elapsed time. For each frame it re-centres the drawn rectangle on the bottom
 * of the box. Clicks are tested against the box and passed to the talk callback that on_click
 * sets.
 */
#include "npc/map_npc.h"

#include "common/print_line.h"
#include "common/whole_number.h"
#include "gfx/image.h"
#include "gfx/raster.h"

namespace vd {

MapNpc::MapNpc(NpcPlacement placement) : placement_(std::move(placement)) {
    action = "idle";
    x = placement_.x;
    y = placement_.y;
    rect = SDL_Rect{pixel_int(x), pixel_int(y), whole_int(placement_.width), whole_int(placement_.height)};
}

std::optional<NpcGroup> MapNpc::group_of(const TmxMap& map) {
    if (!map.find_layer("npcs")) return std::nullopt;
    const NpcLayer layer = NpcLayer::read(map);
    for (const std::string& skipped : layer.skipped) print_line("[NPC] Left out " + skipped);
    NpcGroup group;
    for (const NpcPlacement& placement : layer.npcs) group.add(std::make_unique<MapNpc>(placement));
    return group;
}

void MapNpc::load_action_frames(const std::string& action_name) {
    frames.clear();
    if (placement_.look.empty()) return;
    SurfacePtr strip = load_asset_or_report("images/npcs/" + placement_.look + "/" + action_name + ".png");
    if (!strip || strip->w < FRAME_WIDTH) return;
    // A strip 300 pixels wide gives frames at 0, 96 and 192, and the last 12 pixels are left out.
    // If a frame cannot be created, the frames cut so far are kept.
    for (int left = 0; left + FRAME_WIDTH <= strip->w; left += FRAME_WIDTH) {
        SurfacePtr frame = create_surface(FRAME_WIDTH, strip->h);
        if (!frame) return;
        blit_region(strip.get(), SDL_Rect{left, 0, FRAME_WIDTH, strip->h}, frame.get(), 0, 0);
        frames.push_back(share(std::move(frame)));
    }
}

bool MapNpc::is_clicked(std::pair<int, int> world_pos) const {
    const SDL_Point p{world_pos.first, world_pos.second};
    // Clicks use the placement box at the current position, not the art's rectangle.
    const SDL_Rect box{pixel_int(x), pixel_int(y), whole_int(placement_.width), whole_int(placement_.height)};
    return SDL_PointInRect(&p, &box) == SDL_TRUE;
}

void MapNpc::handle_click() {
    if (talk_) talk_(*this);
}

void MapNpc::update(double elapsed_ms) {
    // With fewer than two frames there is nothing to alternate, and cycle below would be zero.
    if (frames.size() < 2) return;
    clock_ms_ += elapsed_ms;
    // Through the frames and back again: 0 1 2 1 0 1 ...
    const int count = static_cast<int>(frames.size());
    const int cycle = 2 * count - 2;
    const int step = static_cast<int>(static_cast<long long>(clock_ms_ / FRAME_MS) % cycle);
    // With three frames cycle is 4, so steps 0 1 2 3 show frames 0 1 2 1.
    frame_index = step < count ? step : cycle - step;
    image = frames[static_cast<std::size_t>(frame_index)];
    // The art stands on the bottom of the NPC's box, centred.
    rect = SDL_Rect{pixel_int(x + (placement_.width - image->w) / 2), pixel_int(y + placement_.height - image->h),
                    image->w, image->h};
}

SDL_Point MapNpc::head() const { return SDL_Point{pixel_int(x + placement_.width / 2), pixel_int(y) + HEAD_TOP}; }

}  // namespace vd
