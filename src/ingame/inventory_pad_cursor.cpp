/*
 * Drives a pad cursor over the inventory window's slot centres and turns button presses into
 * synthetic mouse events for the window's own handler. Presses choose button-down or button-up
 * depending on whether the window is dragging. The mouse pointer is warped to the cursor whenever
 * the cursor changes and a window is given.
 */
#include "ingame/inventory_pad_cursor.h"

#include "gfx/raster.h"
#include "ingame/inventory_window.h"

#include <cstdlib>
#include <limits>

namespace vd {
namespace {

SDL_Point centre_of(const SDL_Rect& r, const SDL_Rect& window) {
    return SDL_Point{window.x + r.x + r.w / 2, window.y + r.y + r.h / 2};
}

}  // namespace

// The list is empty until the window has a bg_rect. Bag slots come first in index order, then gear
// regions in gear table order, so the first target is bag slot 0.
std::vector<SDL_Point> InventoryPadCursor::targets(const InventoryWindow& inventory) {
    std::vector<SDL_Point> out;
    if (!inventory.bg_rect) return out;
    for (const SDL_Rect& slot : inventory.slots)
        if (slot.w > 0 && slot.h > 0) out.push_back(centre_of(slot, *inventory.bg_rect));
    for (const auto& gear : InventoryWindow::gear_table()) {
        auto it = inventory.gear_slots.find(gear.name);
        if (it != inventory.gear_slots.end()) out.push_back(centre_of(it->second, *inventory.bg_rect));
    }
    return out;
}

bool InventoryPadCursor::place(const InventoryWindow& inventory) {
    // An existing point is kept; the result is false only when there is no target.
    if (point) return true;
    const std::vector<SDL_Point> all = targets(inventory);
    if (all.empty()) return false;
    point = all.front();
    return true;
}

void InventoryPadCursor::move(Move direction, InventoryWindow& inventory, SDL_Window* window) {
    // The first direction press only places the cursor.
    if (!point) {
        if (place(inventory) && window) SDL_WarpMouseInWindow(window, point->x, point->y);
        return;
    }
    const int dx = direction == Move::left ? -1 : direction == Move::right ? 1 : 0;
    const int dy = direction == Move::up ? -1 : direction == Move::down ? 1 : 0;
    std::optional<SDL_Point> best;
    long long best_cost = std::numeric_limits<long long>::max();
    for (const SDL_Point& target : targets(inventory)) {
        const int ahead = (target.x - point->x) * dx + (target.y - point->y) * dy;
        // Targets 2 pixels or less ahead, including the current one, are skipped.
        if (ahead <= 2) continue;
        const int aside = std::abs(dx != 0 ? target.y - point->y : target.x - point->x);
        // Straight ahead is preferred to the side: a slot in the same row or column comes first.
        const long long cost = static_cast<long long>(ahead) + 3LL * aside;
        // Example from (100, 100) moving right: (250, 100) costs 150, while (200, 160) costs 100 +
        // 180 = 280, so the same row wins. On a tie the first target found is kept.
        if (cost < best_cost) {
            best_cost = cost;
            best = target;
        }
    }
    if (!best) return;
    point = best;
    if (window) SDL_WarpMouseInWindow(window, point->x, point->y);
}

// Callers set point through place first. A click count of 1 keeps the window's double-click use
// path from firing.
void InventoryPadCursor::click(Uint32 type, Uint8 button, InventoryWindow& inventory, SDL_Window* window) const {
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = point->x;
    event.button.y = point->y;
    if (window) event.button.windowID = SDL_GetWindowID(window);
    inventory.handle_event(event);
}

void InventoryPadCursor::press_primary(InventoryWindow& inventory, SDL_Window* window) {
    if (!place(inventory)) return;
    if (window) SDL_WarpMouseInWindow(window, point->x, point->y);
    // During a drag, A sends a left button-up so the window finishes the drag under the cursor.
    if (inventory.dragging_slot)
        click(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, inventory, window);
    else
        click(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, inventory, window);
}

void InventoryPadCursor::press_secondary(InventoryWindow& inventory, SDL_Window* window) {
    if (!place(inventory) || inventory.dragging_slot) return;
    click(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, inventory, window);
}

void InventoryPadCursor::draw(SDL_Surface* screen, const InventoryWindow& inventory) const {
    if (!screen || !point || !inventory.bg_rect) return;
    const SDL_Rect& base = *inventory.bg_rect;
    const auto frame_around = [&](const SDL_Rect& r) {
        // The rectangle grows by 3 pixels on each side. Only the first bag slot, then gear region,
        // containing the cursor is framed.
        const SDL_Rect area{base.x + r.x - 3, base.y + r.y - 3, r.w + 6, r.h + 6};
        const SDL_Point p = *point;
        if (!SDL_PointInRect(&p, &area)) return false;
        draw_rect(screen, area, COLOR, 3);
        return true;
    };
    for (const SDL_Rect& slot : inventory.slots)
        if (frame_around(slot)) return;
    for (const auto& [name, rect] : inventory.gear_slots)
        if (frame_around(rect)) return;
}

void InventoryPadCursor::reset() { point.reset(); }

}  // namespace vd
