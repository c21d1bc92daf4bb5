/*
 * Reads fuzz input through a cursor that never passes the end, and routes printed lines to a sink
 * that drops them.
 */
#include "support/fuzz_support.h"

#include "common/print_line.h"

#include <algorithm>

namespace vd::fuzz {

namespace {
void discard(std::string_view, void*) {}
}  // namespace

void silence_printed_lines() { set_line_sink(&discard, nullptr); }

std::uint8_t InputReader::byte() { return pos_ < size_ ? data_[pos_++] : 0; }

// A byte modulo limit: limit 3 maps byte 7 to 1, and limit 0 gives 0.
std::size_t InputReader::below(std::size_t limit) { return limit ? byte() % limit : 0; }

std::string_view InputReader::take(std::size_t n) {
    n = std::min(n, size_ - pos_);
    std::string_view out(reinterpret_cast<const char*>(data_) + pos_, n);
    pos_ += n;
    return out;
}

std::string_view InputReader::rest() { return take(size_ - pos_); }

}  // namespace vd::fuzz
