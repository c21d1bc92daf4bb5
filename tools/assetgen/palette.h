// The pack's one palette: every picture draws from these colours (and mixes of them).
#pragma once

#include "colour.h"

namespace vd::gen::pal {

// Night and sky
constexpr Rgba NIGHT_DEEP = rgb(14, 15, 34);
// The night scene's sky runs from NIGHT_DEEP at the top down to DUSK_VIOLET.
constexpr Rgba NIGHT = rgb(28, 30, 62);
constexpr Rgba NIGHT_BLUE = rgb(48, 58, 104);
constexpr Rgba DUSK_VIOLET = rgb(92, 70, 122);
constexpr Rgba DUSK_ROSE = rgb(196, 116, 118);
constexpr Rgba DUSK_GOLD = rgb(238, 178, 110);
constexpr Rgba DAY_SKY = rgb(120, 170, 214);
constexpr Rgba DAY_HAZE = rgb(206, 222, 228);
// MOON is the night scene's glow colour, so the moon disc, its halo and its craters are all shades
// of it.
constexpr Rgba MOON = rgb(246, 238, 208);

// Stone
constexpr Rgba STONE_DARK = rgb(44, 42, 56);
constexpr Rgba STONE = rgb(84, 80, 98);
constexpr Rgba STONE_LIGHT = rgb(128, 122, 138);
constexpr Rgba STONE_PALE = rgb(170, 164, 172);

// Metals
constexpr Rgba GOLD_DARK = rgb(110, 74, 26);
// GOLD trims the guide's waist band. GOLD_DARK and GOLD_LIGHT form the outer and inner borders of
// every NPC portrait.
constexpr Rgba GOLD = rgb(186, 138, 52);
constexpr Rgba GOLD_LIGHT = rgb(232, 196, 104);
constexpr Rgba GOLD_SHINE = rgb(255, 238, 176);
constexpr Rgba IRON_DARK = rgb(58, 62, 74);
// IRON dyes the armourer's torso, with LEATHER as its waist band.
constexpr Rgba IRON = rgb(120, 128, 142);
constexpr Rgba IRON_LIGHT = rgb(184, 192, 204);
constexpr Rgba STEEL_SHINE = rgb(232, 238, 244);

// Wood and leather
constexpr Rgba WOOD_DARK = rgb(58, 36, 26);
constexpr Rgba WOOD = rgb(98, 62, 38);
constexpr Rgba WOOD_LIGHT = rgb(142, 96, 58);
constexpr Rgba LEATHER = rgb(122, 78, 46);
constexpr Rgba LEATHER_LIGHT = rgb(166, 112, 66);

// Cloth and accents
constexpr Rgba CRIMSON_DARK = rgb(90, 20, 32);
// CRIMSON fills the banner on the landscape castle.
constexpr Rgba CRIMSON = rgb(160, 38, 44);
constexpr Rgba CRIMSON_LIGHT = rgb(212, 76, 70);
// ROYAL is the guide's cloth. NPC portrait backgrounds are shades of the cloth colour, so this
// also sets the guide portrait's backdrop.
constexpr Rgba ROYAL = rgb(46, 64, 140);
constexpr Rgba ROYAL_LIGHT = rgb(86, 116, 196);
constexpr Rgba FOREST_DARK = rgb(22, 46, 38);
// FOREST is the merchant's cloth, with PARCHMENT as its accent band.
constexpr Rgba FOREST = rgb(44, 86, 54);
constexpr Rgba LEAF = rgb(84, 136, 64);
constexpr Rgba LEAF_LIGHT = rgb(148, 186, 84);
constexpr Rgba PARCHMENT = rgb(222, 198, 148);
constexpr Rgba PARCHMENT_DARK = rgb(170, 138, 92);
constexpr Rgba ARCANE = rgb(110, 200, 230);
constexpr Rgba ARCANE_DEEP = rgb(60, 90, 190);

// Earth
constexpr Rgba SOIL_DARK = rgb(52, 36, 34);
constexpr Rgba SOIL = rgb(96, 66, 50);
constexpr Rgba SOIL_LIGHT = rgb(138, 98, 66);

// Panels
constexpr Rgba PANEL_DARK = rgb(22, 20, 30);
constexpr Rgba PANEL = rgb(36, 32, 46);
constexpr Rgba PANEL_LIGHT = rgb(58, 52, 70);
// INK is the colour that `vignette` blends over the frame's edges.
constexpr Rgba INK = rgb(16, 12, 20);
constexpr Rgba OUTLINE = rgb(26, 18, 26);

}  // namespace vd::gen::pal
