#pragma once
// Process-wide cache of composed figure frames. A figure's picture is its layers (body, legs, feet,
// torso, head, hair, and the weapon in hand) blended in order onto a transparent canvas; the same
// frames always give the same picture, so it is composed once per distinct set of frames and
// placements, trimmed to the pixels that show, and shared by every figure that shows it. Blitting the
// trimmed picture where the canvas would sit gives exactly the picture the canvas gives, since
// fully transparent pixels leave the target as it was.
#include "gfx/surface.h"

#include <cstddef>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

namespace vd {

class CompositeCache {
public:
    // One image blended onto the canvas at (x, y), scaled without smoothing to width x height first
    // when that differs from its own size.
    struct Piece {
        SharedSurface surface;
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };
    // The trimmed picture (null when nothing shows) and where its top-left corner sits in the canvas.
    struct Composite {
        SharedSurface image;
        int x = 0;
        int y = 0;
    };

    // Above this many bytes of pictures the cache starts again from empty.
    static constexpr std::size_t MAX_BYTES = std::size_t{96} << 20;

    static CompositeCache& instance();

    // The pieces blended in order onto a transparent canvas_w x canvas_h canvas, composed on first use.
    Composite get(int canvas_w, int canvas_h, const std::vector<Piece>& pieces);

    void clear();
    std::size_t size() const;
    std::size_t bytes() const;

    // Composes without the cache (what `get` stores).
    static Composite compose(int canvas_w, int canvas_h, const std::vector<Piece>& pieces);

private:
    CompositeCache() = default;
    using PieceKey = std::tuple<const SDL_Surface*, int, int, int, int>;
    struct Key {
        int canvas_w = 0;
        int canvas_h = 0;
        std::vector<PieceKey> pieces;
        bool operator<(const Key& o) const {
            return std::tie(canvas_w, canvas_h, pieces) < std::tie(o.canvas_w, o.canvas_h, o.pieces);
        }
    };
    struct Entry {
        std::vector<SharedSurface> sources;  // keeps the keyed surfaces alive, so their addresses stay theirs
        Composite composite;
    };

    mutable std::mutex mutex_;
    std::map<Key, Entry> entries_;
    std::size_t bytes_ = 0;
};

}  // namespace vd
