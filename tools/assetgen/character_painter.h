// Draws one frame of a character (every layer) for a pose and a look.
#pragma once

#include "character_look.h"
#include "figure_painter.h"
#include "figure_pose.h"

namespace vd::gen {

// Paints all layers of the figure for the pose; side poses are painted facing right.
FigurePainter paint_character(const Pose& pose, Facing facing, const Look& look);

// Draws a sword with its grip at (gx, gy) on a canvas whose pixels are k character pixels... scaled by k.
void draw_sword(Canvas& c, double gx, double gy, double angle, double k);
// A pale arc trailing a swing, from angle a0 to a1 around (cx, cy), between radii r0 and r1.
void draw_swing_trail(Canvas& c, double cx, double cy, double a0, double a1, double r0, double r1);

}  // namespace vd::gen
