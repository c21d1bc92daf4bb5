#pragma once
#include <functional>
#include <string_view>

namespace vd {

// Called by a front-end screen once per frame with the screen's name ("Menu", "Login", "UserCreation",
// "CharacterSelection", "CharacterSelection.confirm", "CharacterCreation", "SettingsMenu"), just
// before it takes its pending input events. The client leaves it empty; tests use it to push
// input events at the moment a given screen is showing.
using FrameHook = std::function<void(std::string_view screen)>;

}  // namespace vd
