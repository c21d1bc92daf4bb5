/*
 * Splits incoming bytes at line feeds and keeps the unfinished tail between calls. Once any line
 * or leftover tail passes the cap, the buffer stays overflowed and takes no more input.
 */
#include "server/net/line_buffer.h"

namespace vd {

std::string_view strip_blank(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n\f\v";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

bool LineBuffer::feed(std::string_view bytes, std::vector<std::string>& out) {
    if (overflowed_) return false;
    // Only the newly appended bytes are searched for a line feed, because the bytes held from
    // earlier calls had none.
    std::size_t scan_from = buffer_.size();
    buffer_.append(bytes);
    std::size_t start = 0;
    for (;;) {
        const auto nl = buffer_.find('\n', scan_from);
        if (nl == std::string::npos) break;
        // The cap is checked on the raw bytes before stripping, so blanks around a line count
        // towards it.
        if (nl - start > max_line_) {
            overflowed_ = true;
            buffer_.clear();
            return false;
        }
        const auto line = strip_blank(std::string_view(buffer_).substr(start, nl - start));
        if (!line.empty()) out.emplace_back(line);
        start = nl + 1;
        scan_from = start;
    }
    // Complete lines are cut from the front; only the unfinished tail stays.
    buffer_.erase(0, start);
    if (buffer_.size() > max_line_) {
        overflowed_ = true;
        buffer_.clear();
        return false;
    }
    return true;
}

}  // namespace vd
