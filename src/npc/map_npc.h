#pragma once
// A person of a map's "npcs" layer: stands where the map puts it, breathes through its idle frames,
// and asks to be talked to when clicked.
#include "common/npc_placement.h"
#include "world/npc.h"
#include "world/npc_group.h"

#include <functional>
#include <optional>

namespace vd {

class MapNpc : public Npc {
public:
    static constexpr double FRAME_MS = 260;  // per idle frame
    static constexpr int FRAME_WIDTH = 96;   // the idle strip's frames, side by side
    static constexpr int HEAD_TOP = 28;      // the top of the hair, below the top of the box

    explicit MapNpc(NpcPlacement placement);

    // The people of the map's "npcs" layer, or nothing when the map has no such layer. Objects the
    // layer could not use are printed and left out.
    static std::optional<NpcGroup> group_of(const TmxMap& map);

    // images/npcs/<look>/idle.png cut into frames; none when the look has no art.
    void load_action_frames(const std::string& action_name) override;
    bool is_clicked(std::pair<int, int> world_pos) const override;
    void handle_click() override;
    void update(double elapsed_ms) override;

    // What a click asks for: a talk with this NPC.
    void on_click(std::function<void(const MapNpc&)> talk) { talk_ = std::move(talk); }
    const NpcPlacement& placement() const { return placement_; }
    // The point over the head where the name plate sits, in world pixels.
    SDL_Point head() const;

private:
    NpcPlacement placement_;
    std::function<void(const MapNpc&)> talk_;
    double clock_ms_ = 0;
};

}  // namespace vd
