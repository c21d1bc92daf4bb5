/*
 * Adds an object layer named "npcs" to TMX map text by plain string work rather than an XML
 * parser. `with_npc_layer` reads the `<map>` element's `nextlayerid` and `nextobjectid`, writes
 * one `<object>` per spot with ids counted up from `nextobjectid`, and inserts the group just
 * before the last `</map>`. It then rewrites both counters so later edits start past the new ids.
 * Any missing attribute or closing tag throws `std::runtime_error`.
 */
#include "npc_layer.h"

#include <regex>
#include <sstream>
#include <stdexcept>

namespace vd::gen {

namespace {

// Every object's box is 96 by 128, the size of one NPC idle frame.
constexpr int NPC_W = 96;
constexpr int NPC_H = 128;

// The value of a numeric attribute of the <map> element.
int map_attribute(const std::string& tmx, const std::string& name) {
    std::smatch m;
    // The attribute must sit inside the opening `<map` tag and hold only digits, so a negative or
    // quoted non-number value does not match and throws.
    if (!std::regex_search(tmx, m, std::regex("<map [^>]*" + name + "=\"([0-9]+)\""))) {
        throw std::runtime_error("map without " + name);
    }
    return std::stoi(m[1].str());
}

std::string set_map_attribute(const std::string& tmx, const std::string& name, int value) {
    const std::size_t map = tmx.find("<map ");
    // The leading space keeps a longer attribute that merely ends in `name` from matching. The
    // search starts at `<map` so attributes of earlier elements are skipped.
    const std::size_t at = tmx.find(" " + name + "=\"", map);
    if (map == std::string::npos || at == std::string::npos) throw std::runtime_error("map without " + name);
    // Skips the space, the name, `=` and the opening quote, which is 3 characters plus the name.
    const std::size_t begin = at + name.size() + 3;
    const std::size_t end = tmx.find('"', begin);
    return tmx.substr(0, begin) + std::to_string(value) + tmx.substr(end);
}

}  // namespace

std::string with_npc_layer(const std::string& tmx, const std::vector<NpcSpot>& spots) {
    const int layer_id = map_attribute(tmx, "nextlayerid");
    int object_id = map_attribute(tmx, "nextobjectid");
    std::ostringstream x;
    x << "  <objectgroup id=\"" << layer_id << "\" name=\"npcs\">\n";
    for (const NpcSpot& s : spots) {
        // `y` is the box's top edge, so its bottom rests on the ground. For example, `ground_y`
        // 640 gives y 512. Each spot takes the next object id in turn.
        x << "   <object id=\"" << object_id++ << "\" name=\"" << s.name << "\" x=\"" << s.x << "\" y=\""
          << s.ground_y - NPC_H << "\" width=\"" << NPC_W << "\" height=\"" << NPC_H << "\">\n"
          << "    <properties>\n"
          << "     <property name=\"kind\" value=\"" << s.kind << "\"/>\n"
          << "     <property name=\"look\" value=\"" << s.look << "\"/>\n"
          << "     <property name=\"name\" value=\"" << s.name << "\"/>\n"
          << "     <property name=\"npc_id\" type=\"int\" value=\"" << s.npc_id << "\"/>\n"
          << "    </properties>\n   </object>\n";
    }
    x << "  </objectgroup>\n";
    const std::size_t end = tmx.rfind("</map>");
    if (end == std::string::npos) throw std::runtime_error("map without </map>");
    // The insertion goes before the last `</map>`, so the new group follows every existing layer.
    // An empty `spots` still adds an empty group and uses up a layer id.
    std::string out = tmx.substr(0, end) + x.str() + tmx.substr(end);
    // Both counters are found by searching from the first `<map`. The inserted group carries
    // neither attribute, so the map's own values are the ones rewritten.
    out = set_map_attribute(out, "nextlayerid", layer_id + 1);
    return set_map_attribute(out, "nextobjectid", object_id);
}

}  // namespace vd::gen
