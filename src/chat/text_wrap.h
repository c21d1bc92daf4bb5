#pragma once
// Breaks text into lines no wider than a width: at spaces where it can, inside a word (between two
// characters) where a word alone is too wide, as in scripts written without spaces.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vd {

class TextWrap {
public:
    // Width in pixels of a piece of text.
    using Measure = std::function<int(std::string_view)>;

    // The lines of `text`, at most `max_lines` (the last one then holds as much as fits). Every line
    // holds at least one character, however narrow the width.
    static std::vector<std::string> wrap(std::string_view text, int max_width, const Measure& measure,
                                         std::size_t max_lines = 64);
};

}  // namespace vd
