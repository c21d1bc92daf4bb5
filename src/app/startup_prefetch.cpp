/*
 * A worker started in the constructor looks up the font and decodes the backdrop. take_backdrop
 * hands over the result once, and the destructor waits for the worker if it was never taken.
 */
#include "app/startup_prefetch.h"

#include "gfx/font.h"
#include "gfx/image.h"

namespace vd {

StartupPrefetch::StartupPrefetch(std::string backdrop_path, std::string font_family)
    : made_(std::async(std::launch::async, [path = std::move(backdrop_path), family = std::move(font_family)] {
          Font::look_up(family);
          Made made;
          made.backdrop = load_image(path, &made.error);
          return made;
      })) {}

StartupPrefetch::~StartupPrefetch() {
    if (made_.valid()) made_.wait();
}

SurfacePtr StartupPrefetch::take_backdrop(std::string* error) {
    if (!made_.valid()) return nullptr;
    // get() leaves the future invalid, so later calls return null at the check above.
    Made made = made_.get();
    if (!made.backdrop && error) *error = std::move(made.error);
    return std::move(made.backdrop);
}

}  // namespace vd
