#pragma once
// A PNG of what a surface shows, written to a folder under a name with the date and time.
#include <SDL.h>

#include <optional>
#include <string>

namespace vd {

// Saves the surface as "Valdrenn_<YYYY-MM-DD_HH-MM-SS>[_n].png" in `folder` (created when missing)
// and returns the file's path; nothing, with a printed reason, when it cannot be written.
std::optional<std::string> save_screenshot(SDL_Surface* frame, const std::string& folder);

}  // namespace vd
