#pragma once
// Cuts a byte stream into lines: one JSON text per line feed, white space around a line stripped,
// blank lines skipped. A line longer than the cap marks the buffer as overflowed.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vd {

class LineBuffer {
public:
    static constexpr std::size_t DEFAULT_MAX_LINE = 64 * 1024;

    explicit LineBuffer(std::size_t max_line = DEFAULT_MAX_LINE) : max_line_(max_line) {}

    // Appends bytes and moves every complete, non-blank line into `out`. Returns false once a
    // line (complete or still growing) has exceeded the cap; the buffer is then unusable.
    bool feed(std::string_view bytes, std::vector<std::string>& out);

    bool overflowed() const { return overflowed_; }
    std::size_t pending() const { return buffer_.size(); }

private:
    std::size_t max_line_;
    std::string buffer_;
    bool overflowed_ = false;
};

// The text without blanks, tabs, carriage returns and line feeds at either end.
std::string_view strip_blank(std::string_view text);

}  // namespace vd
