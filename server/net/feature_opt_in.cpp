/*
 * Keeps the additions one connection asked for. accept takes only the first answer after a reset.
 * It keeps offered names only, reads a bounded number of entries, skips names that are too long
 * and drops duplicates. has answers the per-request check for an addition.
 */
#include "server/net/feature_opt_in.h"

#include <algorithm>

namespace vd {

namespace {

bool offered(std::string_view name) {
    return std::find(FeatureOptIn::OFFERED.begin(), FeatureOptIn::OFFERED.end(), name) != FeatureOptIn::OFFERED.end();
}

}  // namespace

Json FeatureOptIn::offered_json() {
    Json list = Json::array();
    for (std::string_view name : OFFERED) list.push_back(std::string(name));
    return list;
}

bool FeatureOptIn::accept(const Json& message) {
    if (answered_) return false;
    answered_ = true;
    const Json* list = find_field(message, "features");
    // A missing or non-array list still counts as the answer: nothing is kept, and later lists are
    // ignored until a reset.
    if (!list || !list->is_array()) return true;
    // Only the first 32 entries are read; valid names after them are ignored.
    const std::size_t count = std::min(list->size(), MAX_ENTRIES);
    for (std::size_t i = 0; i < count; ++i) {
        const Json& entry = (*list)[i];
        if (!entry.is_string()) continue;
        const std::string& name = entry.get_ref<const std::string&>();
        // Duplicates are dropped, so at most 8 names are ever kept. Example: ["chat","chat","x"]
        // keeps ["chat"].
        if (name.size() <= MAX_NAME_BYTES && offered(name) && !has(name)) names_.push_back(name);
    }
    return true;
}

bool FeatureOptIn::has(std::string_view name) const {
    return std::find(names_.begin(), names_.end(), name) != names_.end();
}

}  // namespace vd
