/*
 * Picks a mixer channel by scanning every channel once per claim with the caller's playing test.
 * It tracks the first free channel, the oldest playing channel and the oldest playing copy of the
 * sound. Each claim stamps its slot with a rising counter, which defines oldest.
 */
#include "sound/channel_budget.h"

#include <algorithm>

namespace vd {

// Counts below 1 become 1.
ChannelBudget::ChannelBudget(int channels, int copies)
    : slots_(static_cast<std::size_t>(std::max(1, channels))), copies_(std::max(1, copies)) {}

int ChannelBudget::claim(const std::string& sound, const std::function<bool(int)>& playing) {
    int oldest_copy = -1, free_channel = -1, oldest = -1, copies = 0;
    for (int ch = 0; ch < channels(); ++ch) {
        const Slot& slot = slots_[static_cast<std::size_t>(ch)];
        if (!playing(ch)) {
            if (free_channel < 0) free_channel = ch;
            continue;
        }
        if (oldest < 0 || slot.started < slots_[static_cast<std::size_t>(oldest)].started) oldest = ch;
        if (slot.sound != sound) continue;
        ++copies;
        if (oldest_copy < 0 || slot.started < slots_[static_cast<std::size_t>(oldest_copy)].started) oldest_copy = ch;
    }
    // With copies_ 3 and three copies playing, the oldest copy's channel is reused even when a
    // free channel exists.
    const int ch = copies >= copies_ ? oldest_copy : (free_channel >= 0 ? free_channel : oldest);
    slots_[static_cast<std::size_t>(ch)] = Slot{sound, next_++};
    return ch;
}

const std::string& ChannelBudget::sound_on(int channel) const { return slots_.at(static_cast<std::size_t>(channel)).sound; }

}  // namespace vd
