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

private:
    bool ok_ = false;
};

}  // namespace vd
