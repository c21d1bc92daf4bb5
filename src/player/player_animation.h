#pragma once
// Character and weapon sprite sheets: where they lie, how they are cut into frames, and the
// animation set of one look. Cut frames are shared between every figure with the same look.
#include "gfx/surface.h"
#include "player/frame.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vd {

class Player;

// A sheet cut into frames: rows top to bottom (0 away, 1 left, 2 towards the viewer, 3 right),
// each a list of frames left to right. Frames are shared and must never be drawn into.
using FrameRow = std::vector<Frame>;
using FrameGrid = std::vector<FrameRow>;
// Layer name ("body", "hair", "head", "torso", "legs", "feet") to its grid.
using LayerFrames = std::map<std::string, FrameGrid>;
// Weapon animation name ("idle", "halfslash") to its grid.
using WeaponAnimations = std::map<std::string, FrameGrid>;

struct AnimationSet {
    // "walk", "idle", "jump", "attack", "attack_idle" to their layers.
    std::map<std::string, LayerFrames> states;
    // Weapon name ("sword_01") to its animations.
    std::map<std::string, WeaponAnimations> weapons;
};

inline constexpr double CHARACTER_SCALE = 2.8;
inline constexpr int SHEET_FRAME_SIZE = 64;

// Loads the sheet at `path` (relative to the resource base) and cuts it into frames, each scaled
// without smoothing by `scale`. Given `rows` and `cols` cut the sheet into that many equal frames;
// otherwise the frame size decides the counts. A sheet that cannot be loaded prints
// "Missing sprite: {path} - {e}" and gives rows x cols (1 each when not given) transparent frames.
FrameGrid load_spritesheet(const std::string& path, std::optional<int> rows = std::nullopt,
                           std::optional<int> cols = std::nullopt, int frame_width = SHEET_FRAME_SIZE,
                           int frame_height = SHEET_FRAME_SIZE, double scale = CHARACTER_SCALE);

// The hair sheet of a style for one action word: the colour variant when it loads, otherwise
// (silently) the default sheet of the style.
FrameGrid load_hair_color_sprites(const std::string& hair_style, const std::string& action,
                                  const std::optional<std::string>& hair_color,
                                  std::optional<int> rows = std::nullopt, std::optional<int> cols = std::nullopt);

// Every sheet of a look, for the five states and the weapons.
AnimationSet load_player_animations(const std::string& gender, const std::string& hair_style,
                                    const std::optional<std::string>& hair_color);
AnimationSet load_player_animations(const Player& player);

// The weapons that have sheets: "sword_01" with "idle" and "halfslash".
std::map<std::string, WeaponAnimations> load_weapon_animations();

// "Combat 1h - Halfslash" -> "Combat 1h - halfslash": first letter upper case, the rest lower case.
std::string capitalize(const std::string& word);

}  // namespace vd
