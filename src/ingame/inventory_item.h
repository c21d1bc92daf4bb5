#pragma once
// One item of the played character's bag, as the server describes it in an inventory record.
#include "common/json_util.h"
#include "gfx/surface.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vd {

class InventoryItem {
public:
    // Turns a server-named icon path into an icon (the inventory window caches them).
    using IconLoader = std::function<SharedSurface(const std::string& image_path)>;

    // Reads the record; the icon comes from load_icon.
    explicit InventoryItem(const Json& record);
    InventoryItem(const Json& record, const IconLoader& icon_loader);

    // The icon at a path the server named. The path is taken from the resource base and must stay
    // inside its client/ folder; a refused path or a failed load gives the placeholder and a printed line.
    static SharedSurface load_icon(const std::string& image_path);
    // The same without the placeholder: null after the printed lines.
    static SurfacePtr open_icon(const std::string& image_path);
    // An opaque 64 by 64 grey (100, 100, 100) square.
    static SharedSurface placeholder_icon();

    // The lines of the item's details box, blank lines removed.
    std::vector<std::string> detail_lines() const;

    Json id;                                    // opaque; sent back as "inventory_item_id"
    Json item_id;                               // null when absent
    std::optional<std::string> item_type;
    std::optional<long long> slot_position;     // absent: the item is not in the bag grid
    long long quantity = 1;
    bool is_equipped = false;
    std::optional<double> current_durability;
    std::optional<double> max_durability;

    std::string name = "Unknown Item";
    std::string description;
    std::string grade = "Common";
    Json stats = Json::object();
    Json requirements = Json::object();
    Json value = 0;

    std::optional<std::string> image_path;
    SharedSurface image;                        // null when the item names no icon
};

}  // namespace vd
