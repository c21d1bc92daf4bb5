#pragma once
// Which mixer channel a new sound effect plays on: a fixed number of channels, and at most a few
// copies of one sound at once. When a sound already has its copies, its oldest copy gives way; when
// every channel is busy, the oldest sound of all does.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vd {

class ChannelBudget {
public:
    static constexpr int CHANNELS = 16;
    static constexpr int COPIES = 3;

    explicit ChannelBudget(int channels = CHANNELS, int copies = COPIES);

    // The channel for a new copy of `sound`, given which channels still sound; whatever played there stops.
    int claim(const std::string& sound, const std::function<bool(int)>& playing);
    // The sound last started on `channel` (empty when none).
    const std::string& sound_on(int channel) const;
    int channels() const { return static_cast<int>(slots_.size()); }

private:
    struct Slot {
        std::string sound;
        std::uint64_t started = 0;
    };
    std::vector<Slot> slots_;
    int copies_;
    std::uint64_t next_ = 1;
};

}  // namespace vd
