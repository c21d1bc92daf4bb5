/*
 * Decides which JSON values count as ids (non-empty strings and non-zero numbers) and formats
 * values for log lines, giving "None" for a missing or null value.
 */
#include "entities/entity_id.h"

namespace vd {

bool is_usable_id(const Json& id) {
    if (id.is_string()) return !id.get_ref<const std::string&>().empty();
    // Floats are compared as doubles, so 0.0 and -0.0 are both refused; integers are compared with
    // 0 through JSON equality.
    if (id.is_number_float()) return id.get<double>() != 0.0;
    if (id.is_number()) return id != 0;
    return false;
}

std::optional<Json> usable_id(const Json& record, const char* key) {
    const Json* id = find_field(record, key);
    if (!id || !is_usable_id(*id)) return std::nullopt;
    return *id;
}

std::string display_or_none(const Json* value) {
    if (!value || value->is_null()) return "None";
    return printable(to_display(*value));
}
}  // namespace vd
