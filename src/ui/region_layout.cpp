/*
 * Finds the character-selection screen's buttons and slots in a colour mask scaled to the window.
 * scan asks the mask for the three button colours' regions and at most MAX_SLOTS slot regions.
 * region, hit and focus_order then expose them under the names start_btn, delete_btn, return_btn
 * and slot{i}. hit tests slots before buttons, so a point in both counts as a slot.
 */
#include "ui/region_layout.h"

#include "gfx/raster.h"

#include <charconv>

namespace vd {

void RegionLayout::layout(const SDL_Surface* picture, const SDL_Surface* mask, int window_w, int window_h) {
    // With no picture only the mask is scanned and picture_ becomes null.
    picture_ = picture ? smooth_scale(picture, window_w, window_h) : nullptr;
    scan(ColourMask(mask, window_w, window_h));
}

void RegionLayout::scan(const ColourMask& mask) {
    // The buttons come back in the order their colours are passed, which is why index 1 is return
    // and index 2 is delete.
    auto found = mask.regions({START_COLOUR, RETURN_COLOUR, DELETE_COLOUR}, SLOT_COLOUR, MAX_SLOTS);
    start_ = std::move(found.buttons[0]);
    return_ = std::move(found.buttons[1]);
    delete_ = std::move(found.buttons[2]);
    slots_ = std::move(found.slots);
}

std::optional<std::size_t> RegionLayout::slot_index(const std::string& field) {
    // "slot" alone is too short, and from_chars must use up every remaining character: "slot3"
    // gives 3, while "slot3x" and "slot-1" give nothing.
    if (field.size() <= 4 || field.compare(0, 4, "slot") != 0) return std::nullopt;
    std::size_t index = 0;
    const char* first = field.data() + 4;
    const char* last = field.data() + field.size();
    auto [ptr, ec] = std::from_chars(first, last, index);
    if (ec != std::errc() || ptr != last) return std::nullopt;
    return index;
}

const ColourMask::Region* RegionLayout::region(const std::string& field) const {
    if (field == "start_btn") return &start_;
    if (field == "delete_btn") return &delete_;
    if (field == "return_btn") return &return_;
    // An index past the slots found gives null, as an unknown name does.
    if (auto i = slot_index(field); i && *i < slots_.size()) return &slots_[*i];
    return nullptr;
}

std::optional<std::string> RegionLayout::hit(int x, int y) const {
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].contains(x, y)) return "slot" + std::to_string(i);
    if (start_.contains(x, y)) return "start_btn";
    if (delete_.contains(x, y)) return "delete_btn";
    if (return_.contains(x, y)) return "return_btn";
    return std::nullopt;
}

std::vector<std::string> RegionLayout::focus_order() const {
    std::vector<std::string> order;
    for (std::size_t i = 0; i < slots_.size(); ++i) order.push_back("slot" + std::to_string(i));
    order.insert(order.end(), {"start_btn", "delete_btn", "return_btn"});
    return order;
}

}  // namespace vd
