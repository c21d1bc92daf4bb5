/*
 * Renders each interface picture and writes it through the AssetWriter, along with a colour-key
 * mask for every picture with clickable parts. Each mask is a black canvas the same size as its
 * picture, with each clickable box filled in its own flat colour. Full-screen pictures start from
 * scene_background, while windows and panels are built from the ui_frames pieces. The layout
 * constants tie pictures together: the menu title is sized to the area the login window covers,
 * and the inventory hints are fitted to the divider above them. generate_ui_screens calls each
 * screen once and then asks for a directory link.
 */
#include "ui_screens.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "noise.h"
#include "palette.h"
#include "scenery.h"
#include "text_painter.h"
#include "ui_frames.h"

namespace vd::gen {

namespace {

constexpr int SCREEN_W = 1920;
constexpr int SCREEN_H = 1080;
// The inventory's hint lines keep within the divider above them (1580 to 1950), 10 px in from its ends.
constexpr int HINT_LEFT = 1590;
constexpr int HINT_RIGHT = 1940;
// The login window (800 by 900) is shown over the menu picture 0.6 of the screen's height high and
// centred: at 1920 by 1080 it covers x 672 to 1248 and y 216 to 864.
constexpr int LOGIN_W = 800;
constexpr int LOGIN_H = 900;
constexpr int LOGIN_COVER_H = SCREEN_H * 6 / 10;
// Multiplying before dividing keeps the integer width exact: 800 * 648 / 900 = 576.
constexpr int LOGIN_COVER_W = LOGIN_W * LOGIN_COVER_H / LOGIN_H;
constexpr int LOGIN_COVER_LEFT = (SCREEN_W - LOGIN_COVER_W) / 2;
constexpr int LOGIN_COVER_TOP = (SCREEN_H - LOGIN_COVER_H) / 2;

// One clickable area and the key colour it gets in a mask.
struct MaskField {
    Box box;
    Rgba colour;
};

// Fields are filled in list order, so where two overlap the later one's colour wins; an empty list
// gives a plain black mask.
Canvas make_mask(int w, int h, const std::vector<MaskField>& fields) {
    Canvas mask(w, h, rgb(0, 0, 0));
    for (const MaskField& f : fields) {
        mask.fill_rect(f.box.x, f.box.y, f.box.w, f.box.h, f.colour);
    }
    return mask;
}

void draw_title(Canvas& c, const TextPainter& font, const std::string& text, int cx, int cy) {
    // Dark outline by offset copies, then gold face with a lighter top half.
    for (int dy = -3; dy <= 3; ++dy) {
        for (int dx = -3; dx <= 3; ++dx) {
            if (dx * dx + dy * dy <= 10) {
                font.draw_centered(c, text, cx + dx, cy + dy, pal::OUTLINE);
            }
        }
    }
    font.draw_centered(c, text, cx + 3, cy + 5, with_alpha(pal::INK, 160));
    // The gold face is drawn on a separate full-size canvas so its coverage can be read back per
    // pixel and recoloured row by row.
    Canvas face(c.width(), c.height());
    font.draw_centered(face, text, cx, cy, pal::GOLD);
    const auto [w, h] = font.measure(text);
    const int top = cy - h / 2;
    for (int y = std::max(0, top); y < std::min(c.height(), top + h); ++y) {
        // t runs from 0 at the text's top to 1 at its bottom; the top 45 % fades from shine to
        // light gold and the rest from gold to dark gold, e.g. a row 45 px into text 100 px tall
        // has t 0.45 and takes the lower branch.
        const double t = static_cast<double>(y - top) / h;
        const Rgba tint = t < 0.45 ? mix(pal::GOLD_SHINE, pal::GOLD_LIGHT, t / 0.45)
                                   : mix(pal::GOLD, pal::GOLD_DARK, (t - 0.45) / 0.55);
        // Columns scan the measured width plus 4 px each side, and rows and columns are clamped to
        // the canvas.
        for (int x = std::max(0, cx - w / 2 - 4); x < std::min(c.width(), cx + w / 2 + 4); ++x) {
            const Rgba p = face.get(x, y);
            if (p.a > 0) {
                c.blend(x, y, with_alpha(tint, p.a));
            }
        }
    }
}

Canvas scene_background(const SceneStyle& style, double darken) {
    Canvas c(SCREEN_W, SCREEN_H);
    paint_landscape(c, style);
    vignette(c, 1.6);
    // A darken of 0.35 lays ink at alpha 89 over the whole screen; 0 leaves the scene untouched.
    if (darken > 0) {
        c.blend_rect(0, 0, SCREEN_W, SCREEN_H, with_alpha(pal::INK, static_cast<int>(darken * 255)));
    }
    return c;
}

void menu_background(AssetWriter& out, const FontPaths& fonts) {
    Canvas c = scene_background(night_scene(), 0.0);
    // The title, its divider and the tagline keep 20 px inside the area the login window covers, so
    // that on the login screen the window hides them whole rather than leaving the ends of the title
    // showing at its sides: the largest title size up to 190 px that fits.
    const int room = LOGIN_COVER_W - 40;
    // Tries sizes from 190 down in steps of 5 until "Valdrenn" fits 536 px (576 - 40); the loop
    // stops at 60 even if the title is still too wide.
    int size = 190;
    while (size > 60 && TextPainter(fonts.title, size).measure("Valdrenn").first > room) size -= 5;
    const TextPainter title(fonts.title, size);
    const TextPainter tagline(fonts.uncial, 40);
    const int title_h = title.measure("Valdrenn").second;
    // Centre chosen so the title's top edge sits 20 px below the cover's top at 216.
    const int title_cy = LOGIN_COVER_TOP + 20 + title_h / 2;
    // A soft dark band behind the options in the middle of the screen.
    for (int y = 470; y < 760; ++y) {
        // The band's strength follows half a sine wave, 0 at y 470, peaking at 615 and 0 again at
        // 760, times a horizontal bell curve around the screen centre; the peak alpha is 130.
        const double t = std::sin((y - 470) / 290.0 * M_PI);
        for (int x = 0; x < SCREEN_W; ++x) {
            const double fx = std::exp(-std::pow((x - SCREEN_W / 2.0) / 420.0, 2));
            c.blend(x, y, with_alpha(pal::INK, static_cast<int>(t * fx * 130)));
        }
    }
    draw_title(c, title, "Valdrenn", SCREEN_W / 2, title_cy);
    // The divider spans the same room as the title, so it also stays 20 px inside the cover, 10 px
    // below the title.
    draw_divider(c, SCREEN_W / 2 - room / 2, SCREEN_W / 2 + room / 2, title_cy + title_h / 2 + 10);
    tagline.draw_centered(c, "the fall of arcana", SCREEN_W / 2, title_cy + title_h / 2 + 55, pal::PARCHMENT,
                          with_alpha(pal::INK, 200));
    out.png("images/ui/menu_bg.png", c, true);
}

void settings_background(AssetWriter& out, const FontPaths& fonts) {
    Canvas c = scene_background(dusk_scene(), 0.35);
    const TextPainter title(fonts.title, 110);
    draw_title(c, title, "Settings", SCREEN_W / 2, 150);
    draw_divider(c, SCREEN_W / 2 - 260, SCREEN_W / 2 + 260, 225);
    out.png("images/ui/settings_bg.png", c, true);
}

void creation_background(AssetWriter& out, const FontPaths& fonts) {
    Canvas c = scene_background(night_scene(), 0.25);
    // Darker corner for the step titles at the top left.
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 900; ++x) {
            // Elliptical distance scaled to 900 by 300, giving alpha 150 at the corner that fades
            // to 0 at the ellipse's edge.
            const double d = std::sqrt((x / 900.0) * (x / 900.0) + (y / 300.0) * (y / 300.0));
            if (d < 1.0) {
                c.blend(x, y, with_alpha(pal::INK, static_cast<int>((1.0 - d) * 150)));
            }
        }
    }
    // Stone dais under the preview: the preview's feet stand near y 940 at x 960.
    const int cx = SCREEN_W / 2;
    // Glow rings from the largest (i 6, 368 by 90, alpha 8) to the smallest (i 1, 278 by 65, alpha
    // 18), so the brighter ones land on top.
    for (int i = 6; i >= 1; --i) {
        c.fill_ellipse(cx, 960, 260 + i * 18, 60 + i * 5, with_alpha(pal::ARCANE, 8 + (6 - i) * 2));
    }
    // The lower outline and dark side sit below the top face's outline, stone and lighter rings,
    // giving the disc visible thickness.
    c.fill_ellipse(cx, 975, 250, 58, pal::OUTLINE);
    c.fill_ellipse(cx, 972, 246, 54, pal::STONE_DARK);
    c.fill_ellipse(cx, 958, 246, 52, pal::OUTLINE);
    c.fill_ellipse(cx, 956, 242, 48, pal::STONE);
    c.fill_ellipse(cx, 952, 226, 40, pal::STONE_LIGHT);
    c.fill_ellipse(cx, 952, 200, 32, shade(pal::STONE_LIGHT, 0.92));
    // Rune ring carved in the dais.
    for (int k = 0; k < 24; ++k) {
        // Twenty-four runes 15 degrees apart on an ellipse 214 by 36 around the top face's centre,
        // each 5 by 3 rect centred on its point.
        const double a = k * 2 * M_PI / 24;
        c.fill_rect(static_cast<int>(cx + std::cos(a) * 214) - 2, static_cast<int>(952 + std::sin(a) * 36) - 1, 5, 3,
                    with_alpha(pal::ARCANE, 200));
    }
    // Shafts of light falling on the dais.
    for (int y = 0; y < 950; ++y) {
        // The cone widens from a half-width of 120 at the top to about 234 at y 949; alpha is fx
        // squared times 26 times y / 950, brightest low and in the middle.
        const double spread = 120 + y * 0.12;
        for (int x = static_cast<int>(cx - spread); x < cx + spread; ++x) {
            const double fx = 1.0 - std::abs(x - cx) / spread;
            c.blend(x, y, with_alpha(pal::MOON, static_cast<int>(fx * fx * 26 * y / 950.0)));
        }
    }
    const TextPainter title(fonts.title, 64);
    draw_title(c, title, "Forge Your Hero", SCREEN_W - 420, 80);
    out.png("images/ui/character_creation_bg.png", c, true);
}

void stats_panel(AssetWriter& out, const FontPaths& fonts) {
    const int w = 768;
    const int h = 720;
    Canvas c(w, h);
    // The panel is 10 by 12 px smaller than the canvas so its (8, 10) shadow still fits inside.
    draw_panel(c, Box{0, 0, w - 10, h - 12}, 18);
    const TextPainter title(fonts.title, 46);
    draw_title(c, title, "Hero", (w - 10) / 2, 64);
    draw_divider(c, 120, w - 130, 112);
    // Arch-shaped window behind the figure with a night sky.
    const int ax = (w - 10) / 2;
    const int top = 150;
    // 720 * 0.76 truncates to 547, so the arch runs from y 150 to 617 and the sky canvas is 220 by
    // 467.
    const int bottom = static_cast<int>(h * 0.76) + 70;
    Canvas sky(220, bottom - top);
    SceneStyle st = night_scene();
    st.castle = false;
    st.glow_x = 0.75;
    st.glow_y = 0.2;
    st.glow_radius = 140;
    paint_landscape(sky, st);
    for (int y = 0; y < sky.height(); ++y) {
        for (int x = 0; x < sky.width(); ++x) {
            const double dx = x - 110.0;
            // Below row 110 the whole width is inside; above it only the circle of radius 110
            // centred at (110, 110), which gives the round top.
            const bool in_arch = y >= 110 || dx * dx + (y - 110.0) * (y - 110.0) <= 110.0 * 110.0;
            if (in_arch) {
                c.set(ax - 110 + x, top + y, sky.get(x, y));
            }
        }
    }
    // Arch frame.
    for (int y = top - 6; y < bottom + 6; ++y) {
        for (int x = ax - 118; x < ax + 118; ++x) {
            const double dx = x - ax;
            const double dy = y - (top + 110.0);
            // Above the spring line r is the distance from the arch's centre, below it the
            // horizontal distance, so one ring test draws both the curve and the straight sides: 2
            // px outline, 4 px gold, 2 px outline.
            const double r = y < top + 110 ? std::sqrt(dx * dx + dy * dy) : std::abs(dx);
            if (r >= 110 && r < 118) {
                c.set(x, y, r < 112 || r >= 116 ? pal::OUTLINE : pal::GOLD);
            }
        }
    }
    // Pedestal where the preview stands (its centre is at 76 % of the height).
    const int py = static_cast<int>(h * 0.76) + 50;
    c.fill_ellipse(ax, py + 6, 96, 20, pal::OUTLINE);
    c.fill_ellipse(ax, py, 94, 18, pal::STONE);
    c.fill_ellipse(ax, py - 3, 84, 13, pal::STONE_LIGHT);
    out.png("images/ui/character_stats_dark_bg.png", c);
}

void login_window(AssetWriter& out, const FontPaths& fonts) {
    const int w = LOGIN_W;
    const int h = LOGIN_H;
    Canvas c(w, h);
    draw_panel(c, Box{0, 0, w, h}, 20);
    const TextPainter title(fonts.title, 96);
    const TextPainter label(fonts.uncial, 36);
    const TextPainter button(fonts.title, 40);
    draw_title(c, title, "Valdrenn", w / 2, 120);
    draw_divider(c, 140, w - 140, 205);
    label.draw_centered(c, "Enter the realm", w / 2, 245, pal::PARCHMENT, with_alpha(pal::INK, 200));
    // The box positions serve both the drawing and the mask, so moving one moves its clickable
    // area as well; each label sits 52 px above its field.
    const Box user{100, 340, 600, 80};
    const Box pass{100, 510, 600, 80};
    const Box login{100, 690, 280, 96};
    const Box signup{420, 690, 280, 96};
    label.draw(c, "Username", user.x, user.y - 52, pal::GOLD_LIGHT);
    label.draw(c, "Password", pass.x, pass.y - 52, pal::GOLD_LIGHT);
    draw_field(c, user);
    draw_field(c, pass);
    draw_button(c, login, pal::CRIMSON, "Login", button);
    draw_button(c, signup, pal::ROYAL, "Sign Up", button);
    out.png("images/ui/login_window.png", c);
    // Keys: username blue, password cyan, sign up green, login red.
    out.png("images/ui/login_window_mask.png",
            make_mask(w, h,
                      {{user, rgb(0, 0, 255)},
                       {pass, rgb(0, 255, 255)},
                       {signup, rgb(0, 255, 0)},
                       {login, rgb(255, 0, 0)}}),
            true);
}

void signup_window(AssetWriter& out, const FontPaths& fonts) {
    const int w = 900;
    const int h = 1080;
    Canvas c(w, h);
    draw_panel(c, Box{0, 0, w, h}, 20);
    const TextPainter title(fonts.title, 72);
    const TextPainter label(fonts.uncial, 30);
    const TextPainter button(fonts.title, 40);
    draw_title(c, title, "Create Account", w / 2, 90);
    draw_divider(c, 140, w - 140, 150);
    // First and last name share a row with a 30 px gap; the other rows follow every 130 px, each
    // label 44 px above its field, and each box has its own key colour in the mask.
    const Box first{90, 235, 345, 70};
    const Box last{465, 235, 345, 70};
    const Box user{90, 365, 720, 70};
    const Box email{90, 495, 720, 70};
    const Box pass{90, 625, 720, 70};
    const Box confirm{90, 755, 720, 70};
    const Box sign{90, 880, 340, 100};
    const Box cancel{470, 880, 340, 100};
    const std::vector<std::pair<Box, const char*>> labelled = {{first, "First name"}, {last, "Last name"},
                                                               {user, "Username"},    {email, "Email"},
                                                               {pass, "Password"},    {confirm, "Confirm password"}};
    for (const auto& [box, text] : labelled) {
        label.draw(c, text, box.x, box.y - 44, pal::GOLD_LIGHT);
        draw_field(c, box);
    }
    draw_button(c, sign, pal::FOREST, "Sign Up", button);
    draw_button(c, cancel, pal::CRIMSON, "Cancel", button);
    out.png("images/ui/signup_window.png", c);
    out.png("images/ui/signup_window_mask.png",
            make_mask(w, h,
                      {{first, rgb(0, 0, 255)},
                       {last, rgb(0, 255, 255)},
                       {user, rgb(0, 255, 0)},
                       {email, rgb(255, 0, 255)},
                       {pass, rgb(255, 255, 0)},
                       {confirm, rgb(255, 128, 0)},
                       {sign, rgb(0, 255, 128)},
                       {cancel, rgb(255, 0, 0)}}),
            true);
}

void character_selection(AssetWriter& out, const FontPaths& fonts) {
    Canvas c = scene_background(dusk_scene(), 0.3);
    const TextPainter title(fonts.title, 84);
    const TextPainter button(fonts.title, 40);
    const TextPainter small(fonts.uncial, 30);
    draw_title(c, title, "Choose Your Hero", SCREEN_W / 2, 70);
    draw_divider(c, SCREEN_W / 2 - 360, SCREEN_W / 2 + 360, 130);
    // Column of six slot plaques on the right; the stats panel is drawn on the left by the screen.
    draw_panel(c, Box{1150, 160, 700, 890}, 18);
    std::vector<MaskField> mask_fields;
    for (int i = 0; i < 6; ++i) {
        // Slots every 118 px, 98 high, so there are 20 px gaps and the sixth ends at y 883, above
        // the buttons at 930; the texture seed differs per slot.
        const Box slot{1190, 195 + i * 118, 620, 98};
        c.fill_rect(slot.x - 3, slot.y - 3, slot.w + 6, slot.h + 6, pal::GOLD_DARK);
        c.fill_rect(slot.x - 1, slot.y - 1, slot.w + 2, slot.h + 2, pal::OUTLINE);
        c.vertical_gradient(slot.x, slot.y, slot.w, slot.h, rgb(46, 54, 78), rgb(22, 24, 40));
        texture_box(c, slot, 40.0, 0.15, 300 + i);
        c.fill_rect(slot.x, slot.y, slot.w, 2, with_alpha(pal::STONE_LIGHT, 120));
        // Emblem on the plaque's left.
        draw_diamond(c, slot.x + 40, slot.y + slot.h / 2, 14);
        small.draw(c, "Slot " + std::to_string(i + 1), slot.x + slot.w - 110, slot.y + 8, with_alpha(pal::GOLD, 150));
        // All six slots share one key colour in the mask.
        mask_fields.push_back({slot, rgb(176, 224, 230)});
    }
    const Box start{1190, 930, 200, 90};
    const Box del{1400, 930, 200, 90};
    const Box ret{1610, 930, 200, 90};
    draw_button(c, start, pal::FOREST, "Start", button);
    draw_button(c, del, pal::ROYAL, "Delete", button);
    draw_button(c, ret, pal::CRIMSON, "Return", button);
    mask_fields.push_back({start, rgb(0, 128, 0)});
    mask_fields.push_back({ret, rgb(255, 0, 0)});
    mask_fields.push_back({del, rgb(0, 0, 255)});
    out.png("images/ui/character_selection.png", c, true);
    out.png("images/ui/character_selection_mask.png", make_mask(SCREEN_W, SCREEN_H, mask_fields), true);
}

// The hints under the equipment side stay between HINT_LEFT and HINT_RIGHT, the span of the divider
// above them: the largest size up to 26 px whose widest line fits, three lines 40 px apart from y 790.
void draw_hints(Canvas& c, const std::string& font) {
    // Shrinks a step at a time from 26 until the widest hint fits the 350 px span; at 12 the lines
    // are drawn even if still too wide, so the loop always draws once and returns.
    const std::vector<std::string> hints{"Drag to move items", "Right click to equip", "Drop outside to discard"};
    for (int size = 26; size >= 12; --size) {
        const TextPainter painter(font, size);
        int widest = 0;
        for (const std::string& h : hints) widest = std::max(widest, painter.measure(h).first);
        if (widest > HINT_RIGHT - HINT_LEFT && size > 12) continue;
        for (std::size_t i = 0; i < hints.size(); ++i)
            painter.draw(c, hints[i], HINT_LEFT, 790 + static_cast<int>(i) * 40, with_alpha(pal::PARCHMENT, 170));
        return;
    }
}

void inventory(AssetWriter& out, const FontPaths& fonts) {
    const int w = 2000;
    const int h = 1000;
    Canvas c(w, h);
    draw_panel(c, Box{0, 0, w, h}, 22);
    const TextPainter header(fonts.title, 44);
    const TextPainter label(fonts.uncial, 26);
    header.draw(c, "Inventory", 60, 24, pal::GOLD_LIGHT);
    // The bag: 10 by 6 slots of 143 by 140 at (56 + c * 148, 81 + r * 150).
    for (int r = 0; r < 6; ++r) {
        for (int col = 0; col < 10; ++col) {
            const Box s{56 + col * 148, 81 + r * 150, 143, 140};
            c.fill_rect(s.x, s.y, s.w, s.h, pal::OUTLINE);
            c.fill_rect(s.x + 1, s.y + 1, s.w - 2, s.h - 2, pal::GOLD_DARK);
            c.fill_rect(s.x + 3, s.y + 3, s.w - 6, s.h - 6, pal::OUTLINE);
            c.vertical_gradient(s.x + 4, s.y + 4, s.w - 8, s.h - 8, rgb(20, 18, 28), rgb(40, 36, 52));
            c.fill_rect(s.x + 4, s.y + s.h - 6, s.w - 8, 2, with_alpha(pal::STONE_LIGHT, 60));
            // Small gold studs 6 px in from each corner of the slot.
            for (const auto& [dx, dy] : std::vector<std::pair<int, int>>{{6, 6}, {s.w - 9, 6}, {6, s.h - 9}, {s.w - 9, s.h - 9}}) {
                c.fill_rect(s.x + dx, s.y + dy, 3, 3, with_alpha(pal::GOLD, 160));
            }
        }
    }
    // Equipment side.
    const int side_x = 1548;
    c.fill_rect(side_x, 30, 3, h - 60, pal::GOLD_DARK);
    c.fill_rect(side_x + 3, 30, 1, h - 60, pal::GOLD_LIGHT);
    header.draw(c, "Equipment", 1640, 24, pal::GOLD_LIGHT);
    // Faint figure behind the gear boxes.
    const Rgba ghost = with_alpha(pal::STONE_LIGHT, 40);
    c.fill_circle(1765, 150, 46, ghost);
    c.fill_rounded_rect(1700, 200, 130, 180, 30, ghost);
    c.fill_rounded_rect(1705, 370, 55, 170, 20, ghost);
    c.fill_rounded_rect(1770, 370, 55, 170, 20, ghost);
    struct Gear {
        const char* name;
        Box box;
        Rgba key;
    };
    // Each box is drawn with a frame and given its key colour in the mask; the order matters to
    // the shield caption below.
    const std::vector<Gear> gear = {
        {"Ring Left", {1575, 390, 110, 110}, rgb(0, 128, 255)},
        {"Ring Right", {1845, 390, 110, 110}, rgb(255, 128, 255)},
        {"Legs", {1705, 390, 120, 130}, rgb(0, 128, 128)},
        {"Shield", {1845, 225, 110, 150}, rgb(0, 0, 255)},
        {"Weapon", {1575, 225, 110, 150}, rgb(0, 255, 0)},
        {"Armor", {1705, 225, 120, 150}, rgb(255, 0, 0)},
        {"Helmet", {1705, 90, 120, 120}, rgb(255, 255, 0)},
        {"Necklace", {1845, 100, 110, 110}, rgb(255, 128, 0)},
    };
    std::vector<MaskField> mask_fields;
    for (const Gear& g : gear) {
        const Box& b = g.box;
        c.fill_rect(b.x - 4, b.y - 4, b.w + 8, b.h + 8, pal::OUTLINE);
        c.fill_rect(b.x - 3, b.y - 3, b.w + 6, b.h + 6, pal::GOLD);
        c.fill_rect(b.x - 3, b.y - 3, b.w + 6, 1, pal::GOLD_SHINE);
        c.fill_rect(b.x - 1, b.y - 1, b.w + 2, b.h + 2, pal::OUTLINE);
        c.vertical_gradient(b.x, b.y, b.w, b.h, rgb(18, 16, 26), rgb(44, 38, 56));
        mask_fields.push_back({b, g.key});
    }
    draw_diamond(c, 1630, 155, 18);
    // The shield box holds nothing: its name, dim, in the middle of it, like the other boxes' names.
    const Gear& shield = gear[3];
    const TextPainter caption(fonts.uncial, 20);
    caption.draw_centered(c, "Shield", shield.box.x + shield.box.w / 2, shield.box.y + shield.box.h / 2,
                        with_alpha(pal::PARCHMENT_DARK, 160));
    // Plain area for the title and gold lines at (1600, 600) and below.
    c.fill_rect(1575, 580, 380, 150, pal::OUTLINE);
    c.vertical_gradient(1577, 582, 376, 146, rgb(26, 22, 32), rgb(34, 30, 44));
    draw_divider(c, 1580, 1950, 760);
    draw_hints(c, fonts.uncial);
    out.png("images/ui/inventory.png", c);
    out.png("images/ui/inventory_mask.png", make_mask(w, h, mask_fields), true);
}

}  // namespace

// Each screen function writes only its own files and shares nothing but out and fonts; the
// directory link is requested last.
void generate_ui_screens(AssetWriter& out, const FontPaths& fonts) {
    menu_background(out, fonts);
    settings_background(out, fonts);
    creation_background(out, fonts);
    stats_panel(out, fonts);
    login_window(out, fonts);
    signup_window(out, fonts);
    character_selection(out, fonts);
    inventory(out, fonts);
    out.symlink_dir("images/UI", "ui");
}

}  // namespace vd::gen
