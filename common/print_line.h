#pragma once
// One whole line to standard output, flushed, safe from several threads.
#include <string_view>

namespace vd {

void print_line(std::string_view line);

// Redirects printed lines (tests capture them); nullptr restores standard output.
using LineSink = void (*)(std::string_view line, void* context);
void set_line_sink(LineSink sink, void* context);

}  // namespace vd
