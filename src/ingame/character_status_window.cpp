/*
 * Builds and draws the character status panel from two JSON objects it reads but does not own: the
 * player's stats and their equipment. rows() fixes the order of entries; lines() turns each row
 * into a blank, a header, or a stat with its total and a "(base + bonus)" breakdown, where the
 * bonus is summed over every equipped item by _get_item_bonus. draw recomputes lines() on every
 * call, so changes to the stats or equipment show up on the next frame without notifying the
 * window.
 */
#include "ingame/character_status_window.h"

#include "gfx/raster.h"

namespace vd {
namespace {

constexpr SDL_Color WHITE{255, 255, 255, 255};
constexpr SDL_Color HEADER{180, 210, 255, 255};
constexpr SDL_Color TOTAL{200, 230, 255, 255};
constexpr SDL_Color BREAKDOWN{180, 255, 180, 255};

// Sum of two JSON numbers that stays an integer while both are integers.
Json add(const Json& a, const Json& b) {
    // Example: 10 + 3 stays the integer 13, while 10 + 2.5 becomes the double 12.5, so
    // whole-number stats never gain a decimal point on display.
    if (a.is_number_integer() && b.is_number_integer()) return a.get<long long>() + b.get<long long>();
    return a.get<double>() + b.get<double>();
}

// A missing field, null or non-numeric value counts as 0, so one bad entry never breaks a sum.
Json number_or_zero(const Json* v) { return (v && v->is_number()) ? *v : Json(0); }

// A failed render is skipped silently; that line simply stays empty.
void draw_text(SDL_Surface* dst, const Font& font, const std::string& text, SDL_Color color, int x, int y) {
    SurfacePtr s = font.render(text, color);
    if (s) blit(s.get(), dst, x, y);
}

}  // namespace

const std::vector<CharacterStatusWindow::Row>& CharacterStatusWindow::rows() {
    // Sixteen entries, matching LINE_COUNT, which sets the panel height; adding a row without
    // raising LINE_COUNT would draw past the bottom of the panel.
    static const std::vector<Row> table{
        {"Level", "Level"},       {"HP", "HP"},          {"MP", "MP"},
        {nullptr, nullptr},       {nullptr, "\u2014 Attributes \u2014"},
        {"STR", "Strength"},      {"DEX", "Dexterity"},  {"INT", "Intelligence"},
        {"END", "Endurance"},     {"VIT", "Vitality"},   {nullptr, nullptr},
        {nullptr, "\u2014 Combat \u2014"},
        {"ATT", "Attack"},        {"ATT_SPD", "Attack Speed"},
        {"DEF", "Defense"},       {"SPD", "Speed"},
    };
    return table;
}

// Without a font, the system font "Segoe UI" at size 22 is used.
CharacterStatusWindow::CharacterStatusWindow(const Json* stats, const Json* equipment, std::optional<Font> font_)
    : font(font_ ? std::move(*font_) : Font::system("Segoe UI", 22)), stats_(stats), equipment_(equipment) {}

Json CharacterStatusWindow::_get_item_bonus(const std::string& stat_name) const {
    Json total = 0;
    if (!equipment_ || !equipment_->is_object()) return total;
    // Slot names are ignored; each item counts once, and an item with no "bonuses" object adds 0.
    for (const auto& [slot, item] : equipment_->items()) {
        const Json bonuses = object_or_empty(item, "bonuses");
        total = add(total, number_or_zero(find_field(bonuses, stat_name.c_str())));
    }
    return total;
}

std::vector<CharacterStatusWindow::Line> CharacterStatusWindow::lines() const {
    std::vector<Line> out;
    for (const Row& row : rows()) {
        Line line;
        if (row.key) {
            // Without a stats object, the base is 0, so the line still reads "0 (0 + bonus)"
            // rather than being dropped.
            const Json base = stats_ ? number_or_zero(find_field(*stats_, row.key)) : Json(0);
            const Json bonus = _get_item_bonus(row.key);
            line.kind = Line::STAT;
            line.label.append(row.label).append(":");
            // Example: a base STR of 10 and item bonuses of 2 and 1 give the total "13" and the
            // breakdown "(10 + 3)".
            line.total = to_display(add(base, bonus));
            line.breakdown.append("(").append(to_display(base)).append(" + ").append(to_display(bonus)).append(")");
        } else if (row.label) {
            line.kind = Line::HEADER;
            line.label = row.label;
        }
        // Blank rows are kept as BLANK lines so that each row keeps its fixed vertical slot in
        // draw.
        out.push_back(std::move(line));
    }
    return out;
}

void CharacterStatusWindow::draw(SDL_Surface* screen, SDL_Point pos) const {
    if (!screen) return;
    // The background is filled on a separate surface and then blitted, rather than filled directly
    // on the screen.
    SurfacePtr panel = create_surface(WIDTH, HEIGHT);
    if (!panel) return;
    fill_rect(panel.get(), SDL_Rect{0, 0, WIDTH, HEIGHT}, SDL_Color{10, 10, 30, 180});
    draw_rect(panel.get(), SDL_Rect{0, 0, WIDTH, HEIGHT}, SDL_Color{120, 150, 255, 255}, 2);
    blit(panel.get(), screen, pos.x, pos.y);

    const int x = pos.x + 10;
    const std::vector<Line> all = lines();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Line& line = all[i];
        // Rows are at fixed steps from the top padding, e.g. the sixth row (index 5) sits 12 + 26
        // * 5 = 142 pixels below pos.
        const int y = pos.y + PADDING + LINE_HEIGHT * static_cast<int>(i);
        if (line.kind == Line::HEADER) draw_text(screen, font, line.label, HEADER, x, y);
        if (line.kind != Line::STAT) continue;
        draw_text(screen, font, line.label, WHITE, x, y);
        // The total follows directly after the measured label width; the breakdown is
        // right-aligned against the panel's right padding.
        draw_text(screen, font, std::string(" ").append(line.total), TOTAL, x + font.size(line.label).first, y);
        const int breakdown_w = font.size(line.breakdown).first;
        draw_text(screen, font, line.breakdown, BREAKDOWN, pos.x + WIDTH - PADDING - breakdown_w, y);
    }
}

}  // namespace vd
