#include "chat/text_wrap.h"

#include "common/utf8.h"

namespace vd {

namespace {

// The byte length of the longest start of `text` (at least one character) no wider than max_width.
// Widths grow with the length, so the character boundaries are searched by halving.
std::size_t fitting_prefix(std::string_view text, int max_width, const TextWrap::Measure& measure) {
    std::vector<std::size_t> ends;
    for (std::size_t pos = 0; pos < text.size();) {
        Utf8::next_or_replacement(text, pos);
        ends.push_back(pos);
    }
    std::size_t low = 0, high = ends.size();  // ends[low] always fits; ends[high] (when inside) does not
    while (high - low > 1) {
        const std::size_t mid = (low + high) / 2;
        if (measure(text.substr(0, ends[mid])) <= max_width)
            low = mid;
        else
            high = mid;
    }
    return ends.empty() ? 0 : ends[low];
}

}  // namespace

std::vector<std::string> TextWrap::wrap(std::string_view text, int max_width, const Measure& measure,
                                        std::size_t max_lines) {
    std::vector<std::string> lines;
    while (!text.empty() && lines.size() < max_lines) {
        if (measure(text) <= max_width || lines.size() + 1 == max_lines) {
            lines.emplace_back(text.substr(0, lines.size() + 1 == max_lines ? fitting_prefix(text, max_width, measure)
                                                                             : text.size()));
            break;
        }
        const std::size_t fit = fitting_prefix(text, max_width, measure);
        // Break at the last space within what fits, unless the first word alone is too wide.
        const std::size_t space = text.substr(0, fit + 1).rfind(' ');
        const std::size_t cut = (space != std::string_view::npos && space > 0) ? space : fit;
        lines.emplace_back(text.substr(0, cut));
        text.remove_prefix(cut);
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    }
    return lines;
}

}  // namespace vd
