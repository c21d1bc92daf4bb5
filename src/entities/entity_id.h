#pragma once
// Ids of enemies and players as the server sends them: opaque JSON values compared exactly.
#include "common/json_util.h"
#include "common/peer_text.h"

#include <optional>
#include <string>

namespace vd {

// The usable id of a record's field `key`: a number other than 0 or a non-empty string.
// Absent, null, false, 0, "" and values of other JSON types give nothing.
std::optional<Json> usable_id(const Json& record, const char* key = "id");
bool is_usable_id(const Json& id);

// A value as it reads in a printed line; "None" for a missing one.
std::string display_or_none(const Json* value);


}  // namespace vd
