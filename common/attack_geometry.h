#pragma once
// The attack hitbox of a player figure. The client aims with it and the server checks hits with it,
// so both sides must work it out from exactly the same numbers. No SDL here.
#include <string_view>

namespace vd {

// A rectangle in world pixels: left, top, width, height.
struct AttackRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool operator==(const AttackRect&) const = default;
};

// How a player figure is laid out: the collision box, and the composite image centred on it that
// holds the character frame after a left margin.
struct FigureLayout {
    int composite_width = 401;   // left padding + character frame + right padding (sword sheets)
    int collision_width = 128;
    int collision_height = 128;
    int left_padding = 100;
    int base_sprite_width = 179;  // a 64-pixel frame scaled by 2.8
};

// The hitbox reaches this far into the character frame from the edge it faces away from.
inline constexpr int ATTACK_HITBOX_INSET = 90;
inline constexpr int DEFAULT_ATTACK_RANGE = 100;

// The attack hitbox of a figure whose collision box has its top-left corner at (x, y).
// Facing "right" the box starts 90 px inside the character frame's right edge; any other facing
// ends it 90 px inside the frame's left edge. It is `attack_range` wide and level with the
// collision box. Example: (1000, 800), range 100 -> (1053, 800, 100, 128) right, (954, 800, 100, 128) left.
AttackRect attack_hitbox(double x, double y, std::string_view direction, double attack_range = DEFAULT_ATTACK_RANGE,
                         const FigureLayout& layout = FigureLayout{});

// True when the two rectangles share an area; rectangles that only touch along an edge do not.
bool rects_overlap(const AttackRect& a, const AttackRect& b);

// The box of an enemy at (x, y): the integer parts of its position and its collision size.
AttackRect enemy_box(double x, double y, int width = 32, int height = 32);

}  // namespace vd
