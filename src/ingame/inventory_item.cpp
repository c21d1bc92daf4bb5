/*
 * Turns one inventory record from the server into an item: flat fields from the record itself, and
 * name, description, grade, stats, requirements, value and image path from its "seed_data" object,
 * each with a fallback when absent. The icon is loaded through a replaceable loader; the default
 * opens the picture only inside the client folder and falls back to a grey square. detail_lines
 * turns the fields into the tooltip text.
 */
#include "ingame/inventory_item.h"

#include "common/peer_text.h"
#include "common/print_line.h"
#include "core/resource_path.h"
#include "gfx/image.h"
#include "gfx/raster.h"

#include <cctype>
#include <cmath>

namespace vd {
namespace {

bool is_blank(const std::string& line) {
    for (unsigned char c : line) {
        if (!std::isspace(c)) return false;
    }
    return true;
}

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Non-numbers, zero and negative values all count as not positive, so such items show no value
// line.
bool positive_number(const Json& v) { return v.is_number() && v.get<double>() > 0; }

std::string durability_line(std::optional<double> current, double max) {
    // A known maximum with no current value gives "unknown" rather than a misleading percentage.
    if (!current) return "Durability: unknown";
    // A hair of tolerance so that 57 of 100 stored as 0.57 of 1 still reads 57.
    double percent = *current / max * 100.0;
    percent = std::trunc(percent + (percent >= 0 ? 1e-9 : -1e-9));
    return "Durability: " + std::to_string(static_cast<long long>(percent)) + "%";
}

}  // namespace

// The default loader is load_icon, so every item with an image path gets a surface, real or
// placeholder.
InventoryItem::InventoryItem(const Json& record) : InventoryItem(record, &InventoryItem::load_icon) {}

InventoryItem::InventoryItem(const Json& record, const IconLoader& icon_loader) {
    if (const Json* v = find_field(record, "id")) id = *v;
    if (const Json* v = find_field(record, "item_id")) item_id = *v;
    item_type = get_string(record, "item_type");
    slot_position = get_integer(record, "slot_position");
    // Without "quantity" an item counts as 1, and without "is_equipped" as not worn.
    quantity = integer_or(record, "quantity", 1);
    is_equipped = bool_or(record, "is_equipped", false);
    current_durability = get_number(record, "current_durability");
    max_durability = get_number(record, "max_durability");

    const Json seed = object_or_empty(record, "seed_data");
    name = string_or(seed, "name", "Unknown Item");
    description = string_or(seed, "description", "");
    grade = string_or(seed, "grade", "Common");
    stats = object_or_empty(seed, "stats");
    requirements = object_or_empty(seed, "requirements");
    const Json* v = find_field(seed, "value");
    // A value that is absent or not a number becomes 0, which detail_lines then leaves out.
    value = (v && v->is_number()) ? *v : Json(0);
    image_path = get_string(seed, "image_path");
    // No image path, or no loader, leaves image empty without any log line.
    if (image_path && icon_loader) image = icon_loader(*image_path);
}

SharedSurface InventoryItem::placeholder_icon() {
    SurfacePtr square = create_surface(64, 64);
    if (square) fill_rect(square.get(), SDL_Rect{0, 0, 64, 64}, SDL_Color{100, 100, 100, 255});
    // A 64 by 64 mid-grey square stands in for any icon that could not be loaded.
    return share(std::move(square));
}

SurfacePtr InventoryItem::open_icon(const std::string& image_path) {
    // A path that resolves outside the client's resource folder is refused before any file is
    // opened.
    std::optional<std::string> full = confine_to_client(image_path, resource_base());
    if (!full) {
        // The path is passed through printable before logging, and the refusal also logs the
        // generic failure line.
        print_line("[!] Refused item image path outside the client folder: " + printable(image_path));
        print_line("[!] Failed to load item image: " + printable(image_path));
        return nullptr;
    }
    SurfacePtr icon = load_image(*full);
    if (!icon) print_line("[!] Failed to load item image: " + printable(image_path));
    return icon;
}

SharedSurface InventoryItem::load_icon(const std::string& image_path) {
    SurfacePtr icon = open_icon(image_path);
    return icon ? share(std::move(icon)) : placeholder_icon();
}

// Lines come in fixed order: name, description, grade, stats, durability, requirements, value.
std::vector<std::string> InventoryItem::detail_lines() const {
    std::vector<std::string> lines{name, description, "Grade: " + grade};
    for (const auto& [key, stat] : stats.items()) {
        // Durability is left out of the stats because the durability fields give it as a
        // percentage below.
        if (key != "durability") lines.push_back(key + ": " + to_display(stat));
    }
    // A zero maximum gives no line at all, which keeps the percentage from dividing by zero; 40 of
    // 80 reads "Durability: 50%".
    if (max_durability && *max_durability != 0) lines.push_back(durability_line(current_durability, *max_durability));
    if (!requirements.empty()) {
        lines.push_back("Requirements:");
        // Requirement keys are upper-cased and indented, e.g. "str": 12 reads "  STR: 12".
        for (const auto& [key, need] : requirements.items()) lines.push_back("  " + upper(key) + ": " + to_display(need));
    }
    if (positive_number(value)) lines.push_back("Value: " + to_display(value) + " gold");
    // Blank lines, such as an empty description, are dropped last so that they leave no gaps in
    // the tooltip.
    std::erase_if(lines, is_blank);
    return lines;
}

}  // namespace vd
