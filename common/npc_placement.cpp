/*
 * Reads a map's NPC placements from every object layer named "npcs". Each object is checked in
 * turn and either becomes an NpcPlacement or adds one line to skipped saying why it was left out.
 * Names and kinds go through the chat cleaner and a length cap, and a look must be a plain folder
 * name. in_reach measures the gap between two boxes for a talk check.
 */
#include "common/npc_placement.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "common/chat_text.h"

namespace vd {

namespace {

// Map text shown to players: cleaned as chat lines are, and cut to a number of characters.
std::string clipped(const std::string& text, std::size_t max_characters) {
    // Cleaning comes before the cut, so the character limit applies to the cleaned text.
    return ChatText::first_characters(ChatText::clean(text), max_characters);
}

// A look names a folder of art: lower-case letters, digits and '_' only, or nothing.
std::string look_name(const std::string& text) {
    // Text that is empty, too long or holds any other character yields an empty look, never a
    // partial one.
    if (text.empty() || text.size() > NpcPlacement::MAX_KIND_CHARACTERS) return {};
    for (char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return {};
    return text;
}

bool finite_box(const TmxObject& object) {
    // These bounds reject NaN, infinities and huge coordinates. A negative size passes here, but
    // read keeps the default size for it.
    return std::isfinite(object.x) && std::isfinite(object.y) && std::isfinite(object.width) &&
           std::isfinite(object.height) && std::fabs(object.x) < 1e7 && std::fabs(object.y) < 1e7 &&
           object.width < 1e4 && object.height < 1e4;
}

}  // namespace

bool NpcPlacement::in_reach(double box_x, double box_y, double box_width, double box_height) const {
    if (!std::isfinite(box_x) || !std::isfinite(box_y)) return false;
    // The gap along x is 0 when the spans overlap. An NPC at x 0 and 96 wide, against a box
    // starting at 346, leaves a gap of 250.
    const double dx = std::max({0.0, x - (box_x + box_width), box_x - (x + width)});
    const double dy = std::max({0.0, y - (box_y + box_height), box_y - (y + height)});
    // Squares are compared, so no square root is needed.
    return dx * dx + dy * dy <= REACH * REACH;
}

NpcLayer NpcLayer::read(const TmxMap& map) {
    NpcLayer out;
    // seen is shared by every "npcs" layer of this map, so an id repeated in a second layer is
    // caught too.
    std::set<long long> seen;
    for (const TmxLayer& layer : map.layers) {
        if (layer.kind != TmxLayerKind::object || layer.name != "npcs") continue;
        for (const TmxObject& object : layer.objects) {
            const std::string where = "object " + std::to_string(object.id);
            const auto id = object.properties.get_integer("npc_id");
            // The "name" property wins over the object's own name.
            const std::string name = clipped(object.properties.string_or("name", object.name), NpcPlacement::MAX_NAME_CHARACTERS);
            if (!id || *id <= 0) {
                out.skipped.push_back(where + ": no positive npc_id");
                continue;
            }
            // The first object with an id keeps it, and each later one with the same id is
            // skipped.
            if (!seen.insert(*id).second) {
                out.skipped.push_back(where + ": npc_id " + std::to_string(*id) + " used twice");
                continue;
            }
            if (name.empty()) {
                out.skipped.push_back(where + ": no name");
                continue;
            }
            if (!finite_box(object)) {
                out.skipped.push_back(where + ": position out of bounds");
                continue;
            }
            NpcPlacement npc;
            npc.npc_id = *id;
            npc.name = name;
            npc.kind = clipped(object.properties.string_or("kind", "villager"), NpcPlacement::MAX_KIND_CHARACTERS);
            // The look falls back to the clipped kind. A kind with capitals or spaces therefore
            // gives an empty look.
            npc.look = look_name(object.properties.string_or("look", npc.kind));
            npc.x = object.x;
            npc.y = object.y;
            // A zero or negative size keeps the 96 by 128 default.
            if (object.width > 0) npc.width = object.width;
            if (object.height > 0) npc.height = object.height;
            out.npcs.push_back(std::move(npc));
        }
    }
    return out;
}

}  // namespace vd
