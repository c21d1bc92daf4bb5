#pragma once

namespace vd {

// Brings SDL's video, audio, events, image and font libraries up for its lifetime.
class MediaLayer {
public:
    MediaLayer();
    ~MediaLayer();
    MediaLayer(const MediaLayer&) = delete;
    MediaLayer& operator=(const MediaLayer&) = delete;
    bool ok() const { return ok_; }

    // Tries for a display this many times, this far apart, before giving up.
    static constexpr int DISPLAY_ATTEMPTS = 4;
    static constexpr int DISPLAY_RETRY_MS = 400;

private:
    // Starts SDL's video on a display; false (with one printed line) when none opens.
    static bool start_display();
    bool ok_ = false;
};

}  // namespace vd
