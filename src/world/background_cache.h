#pragma once
// The part of a frame that only changes when the camera moves: the backdrop (fixed to the screen)
// and the static tile layers over it. While the camera stands still, every frame starts from the
// same picture, so once the camera has stood still for a frame the picture is kept and later
// frames copy it instead of blending the backdrop and the tile layers again. A camera that moves
// every frame costs nothing extra: the picture is only kept on the second frame at one place.
#include <SDL.h>

#include <functional>
#include <optional>

#include "gfx/surface.h"

namespace vd {

class BackgroundCache {
public:
    // What the picture depends on: the camera, the target's size and pixel format, and the sources
    // (the backdrop's and the tile layers' identities, which stay fixed while both live).
    struct Key {
        int cam_x = 0;
        int cam_y = 0;
        int width = 0;
        int height = 0;
        Uint32 format = 0;
        const void* backdrop = nullptr;
        const void* tiles = nullptr;
        bool operator==(const Key&) const = default;
    };

    // Draws the background of `key` into `target` (whose size and format the key names): the kept
    // picture when it is that one, otherwise `compose(target)`. With `rows` (a flag per row), the
    // kept picture is copied into the rows flagged 1 alone.
    void draw(SDL_Surface* target, const Key& key, const std::function<void(SDL_Surface*)>& compose,
              const Uint8* rows = nullptr);

    // True when the last frame's picture had another key (a camera that moved): a picture drawn
    // for this key is then not kept.
    bool moved(const Key& key) const { return previous_key_ && *previous_key_ != key; }
    // True when the last draw copied the kept picture.
    bool last_was_kept() const { return last_was_kept_; }
    void clear();

private:
    void keep(const SDL_Surface* target, const Key& key);

    SurfacePtr kept_;
    std::optional<Key> kept_key_;
    std::optional<Key> previous_key_;  // the last frame's, kept or not
    bool last_was_kept_ = false;
};

}  // namespace vd
