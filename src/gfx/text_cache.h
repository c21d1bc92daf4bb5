#pragma once
// Rendered texts kept for the frames that draw them again, keyed by font size, text and colour, within
// a bound in bytes of pixels: past it the texts drawn least recently go first. One per owner (a HUD, a
// window), used on the drawing thread.
#include "gfx/surface.h"

#include <SDL.h>

#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <tuple>

namespace vd {

class TextCache {
public:
    using Render = std::function<SurfacePtr(int size, const std::string& text, SDL_Color color)>;

    TextCache(std::size_t max_bytes, Render render);

    // The text rendered (kept, or made now and kept); null when rendering failed. Valid until the
    // next call.
    const SDL_Surface* get(int size, const std::string& text, SDL_Color color);

    std::size_t bytes() const { return bytes_; }
    std::size_t size() const { return entries_.size(); }
    std::size_t max_bytes() const { return max_bytes_; }
    void clear();

    // The bytes of pixels a surface holds.
    static std::size_t bytes_of(const SDL_Surface* surface);

private:
    using Key = std::tuple<int, std::string, Uint32>;
    struct Entry {
        SurfacePtr surface;
        std::list<Key>::iterator use;  // its place in `uses_`, most recent first
    };

    void make_room(std::size_t incoming);

    std::size_t max_bytes_;
    Render render_;
    std::map<Key, Entry> entries_;
    std::list<Key> uses_;
    std::size_t bytes_ = 0;
};

}  // namespace vd
