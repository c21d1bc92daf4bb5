/*
 * Paints the shared gold highlight and text fields for form screens; the cursor is placed from the
 * rendered text's width, so it follows the text as it grows.
 */
#include "ui/field_painter.h"

#include "gfx/raster.h"
#include "ui/floor_div.h"

namespace vd {

void FieldPainter::draw_highlight(SDL_Surface* target, const SDL_Rect& rect) { fill_rect_blend(target, rect, HIGHLIGHT); }

void FieldPainter::draw_text_field(SDL_Surface* target, const Font& font, const SDL_Rect& rect, const std::string& text,
                                   bool with_cursor) {
    SurfacePtr rendered = font.render(text, TEXT);
    if (!rendered) return;
    const int x = rect.x + 5;
    // floor_div keeps the rounding downward even when the text is taller than the field and the
    // offset is negative.
    const int y = rect.y + floor_div(rect.h - rendered->h, 2);
    blit(rendered.get(), target, x, y);
    if (!with_cursor) return;
    // With text 20 pixels high, the cursor is 12 pixels; the line is drawn h + 1 tall.
    const int h = static_cast<int>(rendered->h * 0.6);
    const int cx = rect.x + 5 + rendered->w + 2;
    const int cy = rect.y + floor_div(rect.h - h, 2);
    fill_rect(target, SDL_Rect{cx, cy, 1, h + 1}, TEXT);
}

}  // namespace vd
