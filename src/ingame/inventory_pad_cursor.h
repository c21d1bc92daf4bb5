#pragma once
// A pad's hand in the inventory window: a cursor that jumps between the bag slots and the gear
// slots with the d-pad or stick. A picks an item up and puts it down again (a move, an equip or
// a drop, as dragging with the mouse does); X equips or takes off, as the right mouse button does.
// The mouse pointer follows the cursor, so the window shows the dragged item and the details
// where the cursor is.
#include <SDL.h>

#include <optional>
#include <vector>

namespace vd {

class InventoryWindow;

class InventoryPadCursor {
public:
    static constexpr SDL_Color COLOR{255, 220, 60, 255};

    enum class Move { up, down, left, right };

    // The centres of every bag slot and gear slot of the window as last laid out.
    static std::vector<SDL_Point> targets(const InventoryWindow& window);

    // Moves to the nearest target in the direction, if there is one.
    void move(Move direction, InventoryWindow& inventory, SDL_Window* window);
    // A: the first press picks up (or takes off gear), the second puts down where the cursor is.
    void press_primary(InventoryWindow& inventory, SDL_Window* window);
    // X: the right mouse button at the cursor.
    void press_secondary(InventoryWindow& inventory, SDL_Window* window);
    // A frame around the slot under the cursor, once the pad has moved it.
    void draw(SDL_Surface* screen, const InventoryWindow& inventory) const;
    // Forgets the cursor (the window closed).
    void reset();

    std::optional<SDL_Point> point;

private:
    // The cursor's place, the first bag slot until the pad moves it.
    bool place(const InventoryWindow& inventory);
    void click(Uint32 type, Uint8 button, InventoryWindow& inventory, SDL_Window* window) const;
};

}  // namespace vd
