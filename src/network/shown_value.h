#pragma once
// A field of a server message as printed lines show it.
#include "common/json_util.h"

namespace vd {

// The value as to_display writes it; "None" when the field is absent or null.
inline std::string shown_or_none(const Json* value) { return (value && !value->is_null()) ? to_display(*value) : "None"; }

}  // namespace vd
