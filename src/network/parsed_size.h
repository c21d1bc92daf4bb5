#pragma once
// What a parsed message costs in memory, estimated from its shape: a line of short strings or small
// numbers parses into many times its own length (a 1 MiB line of "" takes some 20 MiB), so limits on
// held messages charge this, not the bytes of the line.
#include "common/json_util.h"

#include <cstddef>

namespace vd {

class ParsedSize {
public:
    // Bytes of heap and value storage the message holds, counting each allocation's bookkeeping.
    // The message must be nested no deeper than the parser allows (it walks the tree recursively).
    static std::size_t of(const Json& message);
};

}  // namespace vd
