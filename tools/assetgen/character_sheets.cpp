/*
 * Generates the character sprite sheets of the pack and hands each one to the AssetWriter as a PNG
 * under images/characters/. Most sheets come from render, which paints a whole look frame by frame
 * through paint_character and splits the result into one canvas per Layer. write_people,
 * write_hair and write_equipment render one look per clothing, hair or equipment choice and keep
 * only the layer that choice changes. Held weapons and the sword props are instead drawn directly
 * from the hand positions and blade angles of make_pose. generate_character_sheets runs
 * write_sword before it builds the review images, because those read the sword sheets back from
 * the writer.
 */
#include "character_sheets.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "character_painter.h"
#include "palette.h"

namespace vd::gen {

namespace {

// Side length in pixels of one square character frame. A sheet is FRAME times the frame count wide
// and FRAME times ROWS high.
constexpr int FRAME = 64;
// One row per facing. render and the sword code cast the row index straight to Facing, so row 0 is
// back, 1 left, 2 front and 3 right.
constexpr int ROWS = 4;
constexpr const char* ROOT = "images/characters/";

// Body and hair sheet names differ in case for the combat motions ("Combat 1h - Idle.png" against
// "Combat 1h - idle.png"), so each writer must take the field meant for its own folder.
struct MotionFiles {
    Motion motion;
    const char* sheet;        // body, head and clothing sheet name
    const char* hair_sheet;   // default hair sheet name
    const char* hair_action;  // folder of the hair colour variants
};

// Each of these motions is written for every body, head, clothing piece and hair. Equipment and
// the sword props name their motions directly.
constexpr MotionFiles MOTIONS[] = {
    {Motion::WALK, "Walk.png", "Walk.png", "walk"},
    {Motion::IDLE, "Idle.png", "Idle.png", "idle"},
    {Motion::JUMP, "Jump.png", "Jump.png", "jump"},
    {Motion::SLASH, "Combat 1h - Halfslash.png", "Combat 1h - halfslash.png", "Combat 1h - Halfslash"},
    {Motion::COMBAT_IDLE, "Combat 1h - Idle.png", "Combat 1h - idle.png", "Combat 1h - Idle"},
};

// A folder name paired with a style enum stored as int, so one struct serves the torso, leg and
// feet tables. The writers cast style back to the matching enum.
struct Named {
    const char* name;
    int style;
};

constexpr Named TORSOS[] = {{"Shirt 04 - T-shirt", static_cast<int>(TorsoStyle::TSHIRT)},
                            {"Tunic 01 - Tunic", static_cast<int>(TorsoStyle::TUNIC)},
                            {"Armor 01 - Leather", static_cast<int>(TorsoStyle::LEATHER)},
                            {"Armor 02 - Chainmail", static_cast<int>(TorsoStyle::CHAINMAIL)}};
constexpr Named LEGS[] = {{"Pants 03 - Pants", static_cast<int>(LegStyle::PANTS)},
                          {"Pants 01 - Leggings", static_cast<int>(LegStyle::LEGGINGS)}};
constexpr Named FEET[] = {{"Shoes 01 - Shoes", static_cast<int>(FeetStyle::SHOES)},
                          {"Boots 01 - Boots", static_cast<int>(FeetStyle::BOOTS)}};

// A hair folder with its default colour. variants says whether the HAIR_COLOURS recolours are also
// written.
struct HairInfo {
    const char* name;
    HairStyle style;
    Rgba colour;
    bool variants;
};

// Only the first four styles have variants, so Spiked and Curly get just their default-coloured
// sheet per motion.
const HairInfo HAIRS[] = {
    {"Medium 01 - Page", HairStyle::PAGE, rgb(118, 70, 40), true},
    {"Short 01 - Crop", HairStyle::CROP, rgb(74, 50, 38), true},
    {"Long 01 - Straight", HairStyle::LONG, rgb(204, 156, 78), true},
    {"Ponytail 01 - Tied", HairStyle::PONYTAIL, rgb(150, 66, 40), true},
    {"Spiked 01 - Wild", HairStyle::SPIKED, rgb(46, 42, 54), false},
    {"Curly 01 - Curls", HairStyle::CURLY, rgb(86, 56, 42), false},
};

// The colour name becomes the variant file name, e.g. blonde.png.
const std::pair<const char*, Rgba> HAIR_COLOURS[] = {
    {"blonde", rgb(226, 186, 104)}, {"black", rgb(40, 36, 46)},    {"red", rgb(176, 64, 38)},
    {"silver", rgb(196, 200, 212)}, {"brown", rgb(112, 70, 44)},
};

// One canvas per layer, indexed by the Layer value.
struct Sheets {
    std::array<Canvas, static_cast<std::size_t>(Layer::COUNT)> layer;
};

// Renders every layer of one motion for one look as sheets of 4 rows (back, left, front, right).
Sheets render(Motion m, const Look& look) {
    // The frame count sets the sheet width, e.g. a 6-frame motion gives canvases of 384 by 256 px.
    const int frames = frame_count(m);
    Sheets s;
    for (Canvas& c : s.layer) {
        c = Canvas(frames * FRAME, ROWS * FRAME);
    }
    for (int row = 0; row < ROWS; ++row) {
        const Facing facing = static_cast<Facing>(row);
        for (int f = 0; f < frames; ++f) {
            const Pose pose = make_pose(m, facing, f, look.female);
            // One paint per frame yields every layer, so it feeds all the layer sheets at once.
            const FigurePainter fp = paint_character(pose, facing, look);
            for (std::size_t l = 0; l < s.layer.size(); ++l) {
                Canvas frame = fp.layer(static_cast<Layer>(l));
                // Side poses come back facing right, so the left row is the right-facing paint
                // flipped horizontally.
                if (facing == Facing::LEFT) {
                    frame = frame.mirrored();
                }
                // Frame f of a row lands at pixel (f * 64, row * 64), e.g. frame 2 of the front
                // row at (128, 128).
                s.layer[l].paste(frame, f * FRAME, row * FRAME);
            }
        }
    }
    return s;
}

// Returns a reference into s, so the result must not outlive s.
const Canvas& of(const Sheets& s, Layer l) { return s.layer[static_cast<std::size_t>(l)]; }

// For each sex and motion, body and head come from the default look. Each clothing piece renders
// the default look with just that piece changed and keeps only its layer, e.g.
// Clothing/Female/Torso/Tunic 01 - Tunic/Walk.png.
void write_people(AssetWriter& out) {
    for (bool female : {false, true}) {
        const std::string g = female ? "Female" : "Male";
        for (const MotionFiles& mf : MOTIONS) {
            Look base;
            base.female = female;
            // def supplies only body and head; the clothing layers of the default look are not
            // written from it.
            const Sheets def = render(mf.motion, base);
            out.png(ROOT + std::string("Body/") + g + "/" + mf.sheet, of(def, Layer::BODY));
            out.png(ROOT + std::string("Head/") + g + "/" + mf.sheet, of(def, Layer::HEAD));
            for (const Named& t : TORSOS) {
                // Each piece starts again from base, so a piece set in an earlier pass does not
                // carry over.
                Look look = base;
                look.torso = static_cast<TorsoStyle>(t.style);
                const Sheets s = render(mf.motion, look);
                out.png(ROOT + std::string("Clothing/") + g + "/Torso/" + t.name + "/" + mf.sheet, of(s, Layer::TORSO));
            }
            for (const Named& t : LEGS) {
                Look look = base;
                look.legs = static_cast<LegStyle>(t.style);
                const Sheets s = render(mf.motion, look);
                out.png(ROOT + std::string("Clothing/") + g + "/Legs/" + t.name + "/" + mf.sheet, of(s, Layer::LEGS));
            }
            for (const Named& t : FEET) {
                Look look = base;
                look.feet = static_cast<FeetStyle>(t.style);
                const Sheets s = render(mf.motion, look);
                out.png(ROOT + std::string("Clothing/") + g + "/Feet/" + t.name + "/" + mf.sheet, of(s, Layer::FEET));
            }
        }
    }
}

// Each hair style keeps the Look defaults apart from hair and colour. It is rendered once per
// motion in its own colour and, for styles with variants, once more per HAIR_COLOURS entry.
void write_hair(AssetWriter& out) {
    for (const HairInfo& h : HAIRS) {
        for (const MotionFiles& mf : MOTIONS) {
            Look look;
            look.hair = h.style;
            look.hair_colour = h.colour;
            const Sheets s = render(mf.motion, look);
            // Default sheets use hair_sheet, e.g. Hair/Long 01 - Straight/Idle.png. Variants use
            // hair_action, e.g. Hair/Long 01 - Straight/idle/red.png.
            out.png(ROOT + std::string("Hair/") + h.name + "/" + mf.hair_sheet, of(s, Layer::HAIR));
            if (!h.variants) {
                continue;
            }
            for (const auto& [colour_name, colour] : HAIR_COLOURS) {
                // look is reused, and only the colour changes between variants.
                look.hair_colour = colour;
                const Sheets v = render(mf.motion, look);
                out.png(ROOT + std::string("Hair/") + h.name + "/" + mf.hair_action + "/" + colour_name + ".png",
                        of(v, Layer::HAIR));
            }
        }
    }
}

// A weapon in the character's near hand for the preview's idle sheet.
void draw_held(Canvas& c, ExtraStyle kind, double gx, double gy, double angle) {
    // The sword uses the shared sword drawing at scale 1 and skips the outline below.
    if (kind == ExtraStyle::SWORD) {
        draw_sword(c, gx, gy, angle, 1.0);
        return;
    }
    // Axe and staff are drawn on their own layer so that outline traces only the weapon before it
    // is laid over c.
    Canvas layer(c.width(), c.height());
    const double ca = std::cos(angle);
    const double sa = std::sin(angle);
    // Maps a point given along the handle and across it to canvas pixels by rotating by angle
    // about the grip. With angle 90 degrees, at(10, 0) is (gx, gy + 10).
    auto at = [&](double along, double across) { return Pt{gx + along * ca - across * sa, gy + along * sa + across * ca}; };
    if (kind == ExtraStyle::AXE) {
        // The haft runs from 4 px behind the grip to 11 px ahead of it.
        const Pt a = at(-4, 0);
        const Pt b = at(11, 0);
        layer.fill_capsule(a.x, a.y, b.x, b.y, 0.9, pal::WOOD_LIGHT);
        // The head is a quad whose inner side spans 8 to 12 along the haft and widens to 6.5 to
        // 13.5 at 4.5 px across, with a bright edge drawn along its outer side.
        const Pt h0 = at(8, -0.5);
        const Pt h1 = at(12, -0.5);
        const Pt e0 = at(6.5, 4.5);
        const Pt e1 = at(13.5, 4.5);
        layer.fill_polygon({h0.x, h0.y, h1.x, h1.y, e1.x, e1.y, e0.x, e0.y}, pal::IRON_LIGHT);
        layer.fill_capsule(e0.x, e0.y, e1.x, e1.y, 0.5, pal::STEEL_SHINE);
    } else {
        // Any other kind (the staff here) gets a 24 px shaft, 10 px behind the grip and 14 ahead,
        // with a wood-ringed arcane orb and a one-pixel highlight at the end behind the grip.
        const Pt a = at(-10, 0);
        const Pt b = at(14, 0);
        layer.fill_capsule(a.x, a.y, b.x, b.y, 1.0, pal::WOOD_LIGHT);
        layer.fill_circle(a.x, a.y, 2.4, pal::WOOD);
        layer.fill_circle(a.x, a.y, 1.4, pal::ARCANE);
        layer.set(static_cast<int>(a.x) - 1, static_cast<int>(a.y) - 1, pal::STEEL_SHINE);
    }
    layer.outline(shade(pal::WOOD_DARK, 0.6));
    c.draw(layer, 0, 0);
}

// Helms and accessories come from the EXTRA layer of an idle render. The three weapons are drawn
// frame by frame at the idle pose's hand. Each result is written as
// Equipment/<kind>/<name>/Idle.png.
void write_equipment(AssetWriter& out) {
    const std::pair<const char*, ExtraStyle> helms[] = {
        {"Helm 01 - Iron", ExtraStyle::IRON_HELM}, {"Circlet 01 - Gold", ExtraStyle::GOLD_CIRCLET},
        {"Hood 01 - Ranger", ExtraStyle::HOOD}};
    const std::pair<const char*, ExtraStyle> accessories[] = {{"Amulet 01 - Sapphire", ExtraStyle::AMULET},
                                                              {"Scarf 01 - Wool", ExtraStyle::SCARF}};
    const std::pair<const char*, ExtraStyle> weapons[] = {
        {"Sword 01 - Iron", ExtraStyle::SWORD}, {"Axe 01 - Hand Axe", ExtraStyle::AXE}, {"Staff 01 - Oak", ExtraStyle::STAFF}};
    auto sheet_for = [&](ExtraStyle kind) {
        Look look;
        look.extra = kind;
        // Held weapons always take the hand positions of the male idle pose.
        if (kind == ExtraStyle::SWORD || kind == ExtraStyle::AXE || kind == ExtraStyle::STAFF) {
            const int frames = frame_count(Motion::IDLE);
            Canvas sheet(frames * FRAME, ROWS * FRAME);
            for (int row = 0; row < ROWS; ++row) {
                const Facing facing = static_cast<Facing>(row);
                for (int f = 0; f < frames; ++f) {
                    const Pose p = make_pose(Motion::IDLE, facing, f, false);
                    Canvas frame(FRAME, FRAME);
                    // Side poses are painted facing right and hold the weapon in the near hand.
                    // Angles are in radians, so 62 degrees is about 1.082.
                    if (p.side) {
                        draw_held(frame, kind, p.hand_n.x, p.hand_n.y, kind == ExtraStyle::STAFF ? 100 * M_PI / 180 : 62 * M_PI / 180);
                    } else {
                        // The character's right hand is on screen left in the front view and on the right in the back.
                        const Pt hand = facing == Facing::FRONT ? p.hand_n : p.hand_f;
                        draw_held(frame, kind, hand.x, hand.y, kind == ExtraStyle::STAFF ? 95 * M_PI / 180 : 100 * M_PI / 180);
                    }
                    if (facing == Facing::LEFT) {
                        frame = frame.mirrored();
                    }
                    sheet.paste(frame, f * FRAME, row * FRAME);
                }
            }
            return sheet;
        }
        // The lambda returns a Canvas by value, so the EXTRA layer is copied out before the
        // temporary Sheets is destroyed.
        return of(render(Motion::IDLE, look), Layer::EXTRA);
    };
    for (const auto& [name, kind] : helms) {
        out.png(ROOT + std::string("Equipment/Helm/") + name + "/Idle.png", sheet_for(kind));
    }
    for (const auto& [name, kind] : accessories) {
        out.png(ROOT + std::string("Equipment/Accessory/") + name + "/Idle.png", sheet_for(kind));
    }
    for (const auto& [name, kind] : weapons) {
        out.png(ROOT + std::string("Equipment/Weapon/") + name + "/Idle.png", sheet_for(kind));
    }
}

// The sword's sheets are placed by the player's drawing relative to the character frame: the stance frame
// (64 px, scaled 3.3) with its left edge 120 px left of the character and its bottom 115 px below, the slash
// frame (84 px, scaled 2.5) centred on the character, 10 px ahead and 75 px down. A character pixel (p, q)
// (scale 2.8) therefore lies at stance-frame pixel ((120 + 2.8p) / 3.3, (2.8q - 83) / 3.3) and at slash-frame
// pixel ((6 + 2.8p) / 2.5, (2.8q - 44) / 2.5) facing right.
void write_sword(AssetWriter& out) {
    // Slash frames are 84 px square, so this sheet is 84 times the frame count wide and 336 high.
    constexpr int SLASH = 84;
    const int slash_frames = frame_count(Motion::SLASH);
    Canvas slash(slash_frames * SLASH, ROWS * SLASH);
    double previous = 0;
    for (int f = 0; f < slash_frames; ++f) {
        const Pose p = make_pose(Motion::SLASH, Facing::RIGHT, f, false);
        // Converts character pixels to slash-frame pixels (2.8 / 2.5 = 1.12) for the sword and
        // trail sizes.
        const double k = 2.8 / 2.5;
        // Grip in slash-frame pixels, from the placement formula above. A hand at (30, 40) gives
        // (36, 27.2).
        const double gu = (6 + 2.8 * p.hand_n.x) / 2.5;
        const double gv = (2.8 * p.hand_n.y - 44) / 2.5;
        Canvas frame(SLASH, SLASH);
        // The trail appears only on frames 2 to 4 and sweeps from the previous frame's blade angle
        // to this one, between radii 10.08 and 18.48. previous starts at 0, but frame 1 always
        // sets it before it is read.
        if (f >= 2 && f <= 4) {
            draw_swing_trail(frame, gu, gv, previous, p.blade, 9 * k, 16.5 * k);
        }
        draw_sword(frame, gu, gv, p.blade, k);
        previous = p.blade;
        // Row 3 (right) is the frame as painted, and row 1 (left) is its mirror.
        slash.paste(frame, f * SLASH, 3 * SLASH);
        slash.paste(frame.mirrored(), f * SLASH, 1 * SLASH);
        // Front and back rows follow the front view's sword hand, with the same placement.
        const Pose fp = make_pose(Motion::SLASH, Facing::FRONT, f, false);
        Canvas front(SLASH, SLASH);
        draw_sword(front, (6 + 2.8 * fp.hand_n.x) / 2.5, (2.8 * fp.hand_n.y - 44) / 2.5, fp.blade, k);
        slash.paste(front, f * SLASH, 2 * SLASH);
        // Row 0 (back) is the front frame mirrored.
        slash.paste(front.mirrored(), f * SLASH, 0);
    }
    out.png(ROOT + std::string("Props/Sword 01/Combat 1h - Halfslash.png"), slash);

    const int idle_frames = frame_count(Motion::COMBAT_IDLE);
    Canvas idle(idle_frames * FRAME, ROWS * FRAME);
    for (int f = 0; f < idle_frames; ++f) {
        // Converts character pixels to stance-frame pixels: 2.8 / 3.3 is about 0.85.
        const double k = 2.8 / 3.3;
        for (Facing facing : {Facing::RIGHT, Facing::LEFT}) {
            const Pose p = make_pose(Motion::COMBAT_IDLE, facing, f, false);
            // Left rows are painted facing right and mirrored: x becomes 64 - x and the angle is reflected.
            const double hx = facing == Facing::LEFT ? FRAME - p.hand_n.x : p.hand_n.x;
            const double angle = facing == Facing::LEFT ? M_PI - p.blade : p.blade;
            Canvas frame(FRAME, FRAME);
            // A hand at (20, 50) gives a grip at (53.3, 17.3). The reflection is done in character
            // pixels because the stance frame sits 120 px left of the character rather than
            // centred on it, so flipping the finished frame would move the grip.
            draw_sword(frame, (120 + 2.8 * hx) / 3.3, (2.8 * p.hand_n.y - 83) / 3.3, angle, k);
            // The row is the facing value, so right goes to row 3 and left to row 1.
            idle.paste(frame, f * FRAME, static_cast<int>(facing) * FRAME);
        }
        for (Facing facing : {Facing::FRONT, Facing::BACK}) {
            // Front and back both use the front pose, and the back row takes that frame mirrored.
            const Pose p = make_pose(Motion::COMBAT_IDLE, Facing::FRONT, f, false);
            Canvas frame(FRAME, FRAME);
            draw_sword(frame, (120 + 2.8 * p.hand_n.x) / 3.3, (2.8 * p.hand_n.y - 83) / 3.3, p.blade, k);
            idle.paste(facing == Facing::BACK ? frame.mirrored() : frame, f * FRAME, static_cast<int>(facing) * FRAME);
        }
    }
    out.png(ROOT + std::string("Props/Sword 01/Combat 1h - Idle.png"), idle);
}

// What the player's drawing makes of the sheets: every frame of the side rows composed like the game does it
// (layers scaled 2.8 into a 401 by 211 image, the sword placed with its offsets). For review only.
Canvas player_review(Motion m, bool female, HairStyle hair, Rgba hair_colour, const Canvas& sword_idle,
                     const Canvas& sword_slash) {
    // Renders a plain look with only sex and hair set. Each frame of the left row (row 1) and
    // right row (row 3) is composited into a 401 by 211 cell, with left frames forming the top
    // review row.
    Look look;
    look.female = female;
    look.hair = hair;
    look.hair_colour = hair_colour;
    const Sheets s = render(m, look);
    const int frames = frame_count(m);
    const int cw = 401;
    const int ch = 211;
    Canvas out(frames * cw, 2 * ch, rgb(70, 110, 80));
    // 64 * 2.8 = 179.2, truncated to 179 px for each scaled layer.
    const int base = static_cast<int>(FRAME * 2.8);
    for (int r = 0; r < 2; ++r) {
        const int row = r == 0 ? 1 : 3;
        for (int f = 0; f < frames; ++f) {
            Canvas composite(cw, ch);
            // Layers are drawn back to front in this order; EXTRA is left out.
            for (Layer l : {Layer::BODY, Layer::LEGS, Layer::FEET, Layer::TORSO, Layer::HEAD, Layer::HAIR}) {
                const Canvas frame = of(s, l).crop(f * FRAME, row * FRAME, FRAME, FRAME).scaled_nearest(base, base);
                // The character box has its left edge at x 100 and its bottom on the cell bottom,
                // at y 32.
                composite.draw(frame, 100, ch - base);
            }
            if (m == Motion::SLASH || m == Motion::COMBAT_IDLE) {
                const bool slash = m == Motion::SLASH;
                const Canvas& sheet = slash ? sword_slash : sword_idle;
                // The frame size comes from splitting the sheet into 6 columns for the slash or 2
                // for the stance, and into 4 rows.
                const int fw = sheet.width() / (slash ? 6 : 2);
                const int fh = sheet.height() / 4;
                const double scale = slash ? 2.5 : 3.3;
                const Canvas wf = sheet.crop(f * fw, row * fh, fw, fh)
                                      .scaled_nearest(static_cast<int>(fw * scale), static_cast<int>(fh * scale));
                // The slash frame is centred on the character and shifted 10 px ahead: +10 in row
                // 3, -10 in row 1. A 210 px scaled frame gives x = 100 + 89 - 105 + 10 = 94. The
                // stance frame sits 120 px left of the character, at x -20.
                const int x = slash ? 100 + base / 2 - wf.width() / 2 + (row == 3 ? 10 : -10) : 100 - 120;
                // ch - base + base is just ch, so the frame bottom hangs 75 px (slash) or 115 px
                // (stance) below the cell bottom. For the slash, y = 211 - 210 + 75 = 76.
                const int y = ch - base + base - wf.height() + (slash ? 75 : 115);
                composite.draw(wf, x, y);
            }
            out.draw(composite, f * cw, r * ch);
        }
    }
    return out;
}

}  // namespace

void generate_character_sheets(AssetWriter& out) {
    write_people(out);
    write_hair(out);
    write_equipment(out);
    write_sword(out);
    // auto copies the picture list into pics. idle and slash point into that copy and stay valid
    // while pics lives.
    const auto pics = out.pictures();
    const Canvas* idle = nullptr;
    const Canvas* slash = nullptr;
    for (const auto& e : pics) {
        // The sword sheets are found by path, so write_sword must already have written them.
        if (e.rel == ROOT + std::string("Props/Sword 01/Combat 1h - Idle.png")) {
            idle = &e.picture;
        } else if (e.rel == ROOT + std::string("Props/Sword 01/Combat 1h - Halfslash.png")) {
            slash = &e.picture;
        }
    }
    // If either sword sheet is missing, no review images are made.
    if (idle && slash) {
        const std::pair<Motion, const char*> motions[] = {{Motion::WALK, "walk"}, {Motion::JUMP, "jump"},
                                                          {Motion::SLASH, "slash"}, {Motion::COMBAT_IDLE, "stance"}};
        for (const auto& [m, name] : motions) {
            // Reviews are kept with remember under a review/ prefix, which the contact sheet
            // leaves out unless a filter asks for them.
            out.remember(std::string("review/male ") + name, player_review(m, false, HairStyle::PAGE, rgb(118, 70, 40), *idle, *slash));
            out.remember(std::string("review/female ") + name, player_review(m, true, HairStyle::LONG, rgb(204, 156, 78), *idle, *slash));
        }
    }
    out.symlink_dir("images/Characters", "characters");
}

}  // namespace vd::gen
