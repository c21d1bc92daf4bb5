// Building blocks of the interface pictures: framed panels, text fields, buttons, ornaments.
#pragma once

#include <string>

#include "canvas.h"
#include "text_painter.h"

namespace vd::gen {

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

// A stone-and-leather panel with a bevelled gold frame and corner ornaments.
void draw_panel(Canvas& c, Box b, int border = 14);
// A recessed dark input field.
void draw_field(Canvas& c, Box b);
// A bevelled button in the given base colour with its label.
void draw_button(Canvas& c, Box b, Rgba base, const std::string& label, const TextPainter& font);
// A thin ornamental divider line with a diamond in the middle.
void draw_divider(Canvas& c, int x1, int x2, int y);
// A gold diamond ornament centred on (x, y).
void draw_diamond(Canvas& c, int x, int y, int r);
// Subtle texture: value noise darkening inside the box.
void texture_box(Canvas& c, Box b, double scale, double strength, int seed);

}  // namespace vd::gen
