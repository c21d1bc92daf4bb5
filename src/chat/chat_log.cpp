/*
 * Holds up to HISTORY entries, ages them every frame and chooses the window to draw. scroll_
 * counts entries back from the newest.
 */
#include "chat/chat_log.h"

#include <algorithm>

namespace vd {

void ChatLog::add(ChatMessage message) {
    entries_.push_back(Entry{std::move(message), 0.0});
    // The 201st entry pushes out the oldest.
    if (entries_.size() > HISTORY) entries_.pop_front();
    // A reader looking back keeps looking at the same lines while new ones arrive.
    if (scroll_ > 0) scroll(1);
}

void ChatLog::update(double dt) {
    for (Entry& entry : entries_) entry.age += dt;
}

double ChatLog::opacity(double age) {
    if (age <= FADE_AFTER) return 1.0;
    return std::max(0.0, 1.0 - (age - FADE_AFTER) / FADE_TIME);
}

void ChatLog::scroll(int lines) {
    const std::size_t oldest = entries_.size() > SHOWN ? entries_.size() - SHOWN : 0;
    const long long target = static_cast<long long>(scroll_) + lines;
    // Example: with 20 entries and SHOWN 8, oldest is 12, so scroll(100) gives 12 and scroll(-5)
    // from 0 gives 0.
    scroll_ = static_cast<std::size_t>(std::clamp<long long>(target, 0, static_cast<long long>(oldest)));
}

std::vector<const ChatLog::Entry*> ChatLog::visible(bool open) const {
    std::vector<const Entry*> shown;
    // A closed chat ignores the scroll and always shows the newest entries.
    const std::size_t end = entries_.size() - (open ? std::min(scroll_, entries_.size()) : 0);
    const std::size_t begin = end > SHOWN ? end - SHOWN : 0;
    for (std::size_t i = begin; i < end; ++i)
        if (open || opacity(entries_[i].age) > 0.0) shown.push_back(&entries_[i]);
    return shown;
}

}  // namespace vd
