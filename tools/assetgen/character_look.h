// What a character wears: the style of each clothing layer, the hair and its colour.
#pragma once

#include <string>

#include "colour.h"

namespace vd::gen {

enum class TorsoStyle { NONE, TSHIRT, TUNIC, LEATHER, CHAINMAIL };
enum class LegStyle { NONE, PANTS, LEGGINGS };
enum class FeetStyle { NONE, SHOES, BOOTS };
enum class HairStyle { NONE, PAGE, CROP, LONG, PONYTAIL, SPIKED, CURLY };
enum class ExtraStyle { NONE, IRON_HELM, GOLD_CIRCLET, HOOD, AMULET, SCARF, SWORD, AXE, STAFF };

struct Look {
    bool female = false;
    TorsoStyle torso = TorsoStyle::TSHIRT;
    LegStyle legs = LegStyle::PANTS;
    FeetStyle feet = FeetStyle::SHOES;
    HairStyle hair = HairStyle::PAGE;
    Rgba hair_colour = rgb(118, 70, 40);
    ExtraStyle extra = ExtraStyle::NONE;
};

}  // namespace vd::gen
