/*
 * Translates between the server's numeric map ids and the TMX file names the client loads. One
 * fixed table is searched from the start in both directions, and unknown ids or names fall back to
 * the first map.
 */
#include "core/map_names.h"

namespace vd {

const std::vector<std::pair<long long, std::string>> MAP_ID_TO_FILENAME = {
    {100001, "sydney_a.tmx"},
    {100002, "emberfold.tmx"},
    {100003, "greywatch.tmx"},
};

std::string get_map_filename(long long map_id) {
    for (const auto& [id, name] : MAP_ID_TO_FILENAME)
        if (id == map_id) return name;
    return "sydney_a.tmx";
}

// Strips one trailing ".tmx", matching case exactly: "emberfold.tmx" gives "emberfold", while
// "x.TMX" is returned unchanged.
std::string map_base_name(const std::string& filename) {
    const std::string suffix = ".tmx";
    if (filename.size() >= suffix.size() && filename.compare(filename.size() - suffix.size(), suffix.size(), suffix) == 0)
        return filename.substr(0, filename.size() - suffix.size());
    return filename;
}

long long get_map_id_from_filename(const std::string& filename) {
    for (const auto& [id, name] : MAP_ID_TO_FILENAME)
        if (name == filename) return id;
    return 100001;
}

}  // namespace vd
