/*
 * Reads the feature names a server lists in enter_game_ok, keeps those that appear in SUPPORTED in
 * first-seen order without repeats, and builds the client_features reply from them. has and
 * client_message only read that kept list.
 */
#include "network/server_features.h"

#include "common/print_line.h"

#include <algorithm>

namespace vd {

namespace {

bool supported(std::string_view name) {
    return std::find(ServerFeatures::SUPPORTED.begin(), ServerFeatures::SUPPORTED.end(), name) !=
           ServerFeatures::SUPPORTED.end();
}

}  // namespace

ServerFeatures ServerFeatures::from_enter_reply(const Json& reply) {
    ServerFeatures features;
    const Json* list = find_field(reply, "features");
    if (!list) return features;
    if (!list->is_array()) {
        print_line("[!] Ignored \"features\" of enter_game_ok: not an array");
        return features;
    }
    // Entries past MAX_ENTRIES are not read, and the cut alone is enough to print the single
    // warning.
    bool malformed = list->size() > MAX_ENTRIES;
    const std::size_t count = std::min(list->size(), MAX_ENTRIES);
    for (std::size_t i = 0; i < count; ++i) {
        const Json& entry = (*list)[i];
        if (!entry.is_string() || entry.get_ref<const std::string&>().size() > MAX_NAME_BYTES) {
            malformed = true;
            continue;
        }
        const std::string& name = entry.get_ref<const std::string&>();
        // A repeat is dropped quietly: ["chat","vitals","chat","foo"] keeps chat then vitals and
        // prints nothing, since repeats and unknown names do not count as malformed.
        if (supported(name) && !features.has(name)) features.names_.push_back(name);
    }
    if (malformed) print_line("[!] Skipped malformed entries of \"features\" in enter_game_ok");
    return features;
}

bool ServerFeatures::has(std::string_view name) const {
    return std::find(names_.begin(), names_.end(), name) != names_.end();
}

std::optional<Json> ServerFeatures::client_message() const {
    if (names_.empty()) return std::nullopt;
    Json list = Json::array();
    for (const std::string& name : names_) list.push_back(name);
    return Json{{"action", "client_features"}, {"features", std::move(list)}};
}

}  // namespace vd
