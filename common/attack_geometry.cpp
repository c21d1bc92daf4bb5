#include "common/attack_geometry.h"

#include "common/whole_number.h"

#include <cmath>
#include <limits>

namespace vd {

namespace {

// Integer division rounding down, also for negative numerators.
int floor_div(int a, int b) {
    int q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

AttackRect attack_hitbox(double x, double y, std::string_view direction, double attack_range,
                         const FigureLayout& layout) {
    // The composite image is centred on the collision box, the same way it is drawn.
    const double composite_left = x - floor_div(layout.composite_width - layout.collision_width, 2);
    const double frame_left = composite_left + layout.left_padding;
    const double frame_right = frame_left + layout.base_sprite_width;
    const double left = direction == "right" ? frame_right - ATTACK_HITBOX_INSET
                                             : frame_left - attack_range + ATTACK_HITBOX_INSET;
    return AttackRect{whole_int(left), whole_int(y), whole_int(attack_range), layout.collision_height};
}

bool rects_overlap(const AttackRect& a, const AttackRect& b) {
    if (a.w <= 0 || a.h <= 0 || b.w <= 0 || b.h <= 0) return false;
    // In 64 bits so that boxes near the edge of int cannot overflow.
    const long long ax = a.x, ay = a.y, bx = b.x, by = b.y;
    return ax < bx + b.w && bx < ax + a.w && ay < by + b.h && by < ay + a.h;
}

AttackRect enemy_box(double x, double y, int width, int height) {
    return AttackRect{whole_int(x), whole_int(y), width, height};
}

}  // namespace vd
