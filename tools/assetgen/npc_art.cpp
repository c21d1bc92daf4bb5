#include "npc_art.h"

#include <cmath>

#include "character_painter.h"
#include "palette.h"

namespace vd::gen {

namespace {

constexpr int FIGURE = 64;       // a character frame
constexpr int CUT_W = 48;        // the part of it an NPC frame shows
constexpr int CUT_H = 64;
constexpr int SCALE = 2;
constexpr int FEET_ROW = 58;     // the character frames' feet
constexpr int PORTRAIT = 96;

struct NpcLook {
    const char* key;
    Look look;
    Rgba cloth;   // the colour the torso is dyed
    Rgba accent;  // an apron, a tabard or a sash over it
};

std::vector<NpcLook> looks() {
    Look merchant;
    merchant.female = true;
    merchant.torso = TorsoStyle::TUNIC;
    merchant.legs = LegStyle::LEGGINGS;
    merchant.hair = HairStyle::PONYTAIL;
    merchant.hair_colour = rgb(176, 64, 38);
    merchant.extra = ExtraStyle::AMULET;
    Look armourer;
    armourer.torso = TorsoStyle::CHAINMAIL;
    armourer.feet = FeetStyle::BOOTS;
    armourer.hair = HairStyle::CROP;
    armourer.hair_colour = rgb(40, 36, 46);
    armourer.extra = ExtraStyle::AXE;
    Look guide;
    guide.torso = TorsoStyle::TUNIC;
    guide.feet = FeetStyle::BOOTS;
    guide.hair = HairStyle::LONG;
    guide.hair_colour = rgb(196, 200, 212);
    guide.extra = ExtraStyle::STAFF;
    return {{"merchant", merchant, pal::FOREST, pal::PARCHMENT},
            {"armourer", armourer, pal::IRON, pal::LEATHER},
            {"guide", guide, pal::ROYAL, pal::GOLD}};
}

// Dyes the opaque pixels of a layer with a colour, keeping their light and shade.
Canvas dyed(const Canvas& layer, Rgba cloth) {
    Canvas out = layer;
    for (Rgba& p : out.pixels()) {
        if (p.a == 0) continue;
        const double light = (0.3 * p.r + 0.59 * p.g + 0.11 * p.b) / 160.0;
        const Rgba c = shade(cloth, std::clamp(light, 0.35, 1.6));
        p = Rgba{c.r, c.g, c.b, p.a};
    }
    return out;
}

// One idle frame of a look, every layer stacked, facing the viewer, in character pixels.
Canvas figure(const NpcLook& npc, int frame) {
    const Pose pose = make_pose(Motion::IDLE, Facing::FRONT, frame, npc.look.female);
    const FigurePainter painter = paint_character(pose, Facing::FRONT, npc.look);
    Canvas out(FIGURE, FIGURE);
    for (int l = 0; l < static_cast<int>(Layer::COUNT); ++l) {
        const Layer layer = static_cast<Layer>(l);
        out.draw(layer == Layer::TORSO ? dyed(painter.layer(layer), npc.cloth) : painter.layer(layer), 0, 0);
        if (layer != Layer::TORSO) continue;
        // A band of the accent colour across the waist: apron, belt or sash.
        const int waist = static_cast<int>(std::lround(pose.hip.y)) - 3;
        for (int y = waist; y < waist + 3; ++y)
            for (int x = 0; x < FIGURE; ++x)
                if (out.get(x, y).a > 0) out.set(x, y, shade(npc.accent, y == waist ? 1.15 : 0.9));
    }
    return out;
}

// The frame an NPC shows: the figure's middle, feet on the bottom row, scaled up.
Canvas npc_frame(const Canvas& figure_pixels) {
    Canvas cut(CUT_W, CUT_H);
    cut.draw(figure_pixels, -(FIGURE - CUT_W) / 2, CUT_H - 1 - FEET_ROW);
    return cut.scaled_nearest(CUT_W * SCALE, CUT_H * SCALE);
}

Canvas portrait(const NpcLook& npc) {
    const Canvas body = figure(npc, 0);
    Canvas out(PORTRAIT, PORTRAIT);
    out.vertical_gradient(0, 0, PORTRAIT, PORTRAIT, shade(npc.cloth, 1.35), shade(npc.cloth, 0.55));
    // Head and shoulders, three times as large.
    const Canvas head = body.crop(16, 2, 32, 32).scaled_nearest(PORTRAIT, PORTRAIT);
    out.draw(head, 0, 6);
    out.frame_rect(0, 0, PORTRAIT, PORTRAIT, pal::GOLD_DARK, 3);
    out.frame_rect(3, 3, PORTRAIT - 6, PORTRAIT - 6, pal::GOLD_LIGHT, 1);
    return out;
}

}  // namespace

std::vector<std::string> npc_looks() {
    std::vector<std::string> keys;
    for (const NpcLook& npc : looks()) keys.emplace_back(npc.key);
    return keys;
}

void generate_npc_art(AssetWriter& out) {
    for (const NpcLook& npc : looks()) {
        const int frames = frame_count(Motion::IDLE);
        Canvas strip(CUT_W * SCALE * frames, CUT_H * SCALE);
        for (int f = 0; f < frames; ++f) strip.paste(npc_frame(figure(npc, f)), f * CUT_W * SCALE, 0);
        const std::string dir = std::string("images/npcs/") + npc.key + "/";
        out.png(dir + "idle.png", strip);
        out.png(dir + "portrait.png", portrait(npc));
    }
}

}  // namespace vd::gen
