#include "network/parsed_size.h"

#include <string>
#include <utility>

namespace vd {
namespace {

constexpr std::size_t ALLOCATION = 16;  // the allocator's own bookkeeping per block
constexpr std::size_t SHORT_STRING = 15;  // longer strings need a block of their own

// The block a string needs beyond its own object.
std::size_t text_block(const std::string& text) {
    return text.size() > SHORT_STRING ? text.size() + 1 + ALLOCATION : 0;
}

std::size_t walk(const Json& value) {
    switch (value.type()) {
        case Json::value_t::string:
            return ALLOCATION + sizeof(std::string) + text_block(value.get_ref<const std::string&>());
        case Json::value_t::array: {
            std::size_t total = ALLOCATION + sizeof(Json::array_t) + ALLOCATION + value.size() * sizeof(Json);
            for (const Json& element : value) total += walk(element);
            return total;
        }
        case Json::value_t::object: {
            std::size_t total = ALLOCATION + sizeof(Json::object_t) + ALLOCATION;
            for (auto it = value.begin(); it != value.end(); ++it)
                total += sizeof(Json::object_t::value_type) + text_block(it.key()) + walk(it.value());
            return total;
        }
        case Json::value_t::binary:
            return ALLOCATION + sizeof(Json::binary_t) + ALLOCATION + value.get_binary().size();
        default:
            return 0;  // held inside its parent's slot
    }
}

}  // namespace

std::size_t ParsedSize::of(const Json& message) { return sizeof(Json) + walk(message); }

}  // namespace vd
