#pragma once
// Speech bubbles over the speakers' heads: the newest line of each speaker for a few seconds,
// wrapped, following the figure wherever it goes.
#include "common/json_util.h"
#include "gfx/fallback_font.h"
#include "gfx/surface.h"

#include <SDL.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vd {

class SpeechBubbles {
public:
    static constexpr double LIFETIME = 4.0;        // seconds
    static constexpr double FADE = 0.4;            // the last part fades out
    static constexpr int WRAP_WIDTH = 300;         // pixels of text per line
    static constexpr std::size_t MAX_LINES = 4;
    static constexpr std::size_t MAX_BUBBLES = 64;  // the oldest goes when more speak at once
    static constexpr int PADDING = 10;
    static constexpr int TAIL = 12;                 // the point under the bubble

    // Where a speaker's head is in the world (the point the tail touches); nothing when the
    // speaker is not shown.
    using Anchor = std::function<std::optional<SDL_Point>(const Json& speaker)>;

    // The speaker's bubble shows `text` for the next LIFETIME seconds, replacing an older one.
    void say(const Json& speaker, std::string text);
    void update(double dt);
    void clear() { bubbles_.clear(); }

    std::size_t size() const { return bubbles_.size(); }
    // The speaker's text, or null when it has no bubble.
    const std::string* text_of(const Json& speaker) const;

    void draw(SDL_Surface* world, int cam_x, int cam_y, const Anchor& anchor, const FallbackFont& font);

private:
    struct Bubble {
        Json speaker;
        std::string text;
        double remaining = LIFETIME;
        SurfacePtr picture;  // drawn on first use
    };
    static SurfacePtr _picture(const std::string& text, const FallbackFont& font);

    std::vector<Bubble> bubbles_;
};

}  // namespace vd
