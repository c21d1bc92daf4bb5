#pragma once
// A quick reader for the plain JSON texts the server sends: strings of printable ASCII with the
// simple escapes, integers of up to 18 digits, decimal numbers, true, false, null, and nesting up
// to 64 levels. What it reads is exactly the value the full JSON parser builds (same types, same
// key order, a repeated key keeps its first place and its last value). Any other text is left to
// the full parser, which also reports the errors. A reader keeps its scratch space between texts,
// so that one kept per connection builds each object and array with a single allocation.
#include "common/json_util.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vd {

class FastJsonReader {
public:
    static constexpr int MAX_DEPTH = 64;

    // True with `out` set when the whole text is one value of that plain form; false otherwise
    // (`out` is then unspecified).
    bool read(std::string_view text, Json& out);

private:
    using Member = std::pair<std::string, Json>;

    bool _value(Json& out, int depth);
    bool _object(Json& out, int depth);
    bool _array(Json& out, int depth);
    bool _string(std::string& out);
    bool _number(Json& out);
    bool _word(std::string_view word);
    void _skip_blank();

    const char* p_ = nullptr;
    const char* end_ = nullptr;
    // Members and items read so far, one list per nesting level, reused from text to text.
    std::vector<std::vector<Member>> members_;
    std::vector<std::vector<Json>> items_;
};

}  // namespace vd
