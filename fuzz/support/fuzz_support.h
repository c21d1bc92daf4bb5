#pragma once
// Helpers shared by the fuzz targets.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vd::fuzz {

// Printed lines are formatted as usual but go nowhere (a fuzz run prints millions of them).
void silence_printed_lines();

// Reads the fuzz input front to back: small numbers for choices, then the rest as bytes.
class InputReader {
public:
    InputReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return pos_ >= size_; }
    std::uint8_t byte();                   // 0 when used up
    std::size_t below(std::size_t limit);  // a number in [0, limit), limit > 0
    std::string_view take(std::size_t n);  // up to n bytes
    std::string_view rest();

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace vd::fuzz
