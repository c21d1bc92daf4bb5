#pragma once
// The recent chat lines: the last few shown over the world, fading when the chat line is closed,
// and the whole history, scrollable while it is open.
#include "chat/chat_message.h"

#include <cstddef>
#include <deque>
#include <vector>

namespace vd {

class ChatLog {
public:
    static constexpr std::size_t HISTORY = 200;     // lines kept
    static constexpr std::size_t SHOWN = 8;         // lines shown at once
    static constexpr double FADE_AFTER = 10.0;      // seconds a line stays while the chat line is closed
    static constexpr double FADE_TIME = 1.0;        // then it fades out over this long

    struct Entry {
        ChatMessage message;
        double age = 0.0;  // seconds since it arrived
    };

    void add(ChatMessage message);
    void update(double dt);

    // How opaque a line of that age is while the chat line is closed: 1, then down to 0.
    static double opacity(double age);

    // Moves the view `lines` entries back in time (negative: forward), within the history.
    void scroll(int lines);
    void scroll_to_newest() { scroll_ = 0; }
    std::size_t scroll_offset() const { return scroll_; }

    // The entries to show, oldest first. Closed: the newest SHOWN that have not faded out.
    // Open: SHOWN entries ending `scroll_offset()` entries before the newest.
    std::vector<const Entry*> visible(bool open) const;
    std::size_t size() const { return entries_.size(); }

private:
    std::deque<Entry> entries_;
    std::size_t scroll_ = 0;
};

}  // namespace vd
