// The quick reader of plain messages against the full JSON parser: a text the quick reader reads
// must be one the full parser reads, into the very same value (types, key order, repeated keys).
#include "common/json_util.h"
#include "network/fast_json_reader.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

bool identical(const vd::Json& a, const vd::Json& b) {
    if (a.type() != b.type()) return false;
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        auto ib = b.items().begin();
        for (const auto& ia : a.items()) {
            if (ia.key() != ib.key() || !identical(ia.value(), ib.value())) return false;
            ++ib;
        }
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!identical(a[i], b[i])) return false;
        return true;
    }
    if (a.is_number_float()) {
        const double x = a.get<double>();
        const double y = b.get<double>();
        return x == y && std::signbit(x) == std::signbit(y);
    }
    return a == b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vd::FastJsonReader reader;  // reused from input to input, like a connection's
    const std::string text(reinterpret_cast<const char*>(data), size);
    vd::Json quick;
    if (!reader.read(text, quick)) return 0;
    const vd::Json full = vd::Json::parse(text, nullptr, false);
    if (full.is_discarded() || !identical(quick, full)) std::abort();
    return 0;
}
