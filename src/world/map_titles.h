#pragma once
// The names shown for maps: a map's "title" property, or its file's base name when it has none.
#include <map>
#include <string>

namespace vd {

class TmxMap;

class MapTitles {
public:
    static constexpr std::size_t MAX_BYTES = 60;  // a longer title is cut (at a character's start)

    static std::string title_of(const TmxMap& map, const std::string& map_filename);
    // The title of a map of the table, read from its file the first time it is asked for.
    const std::string& of(long long map_id);

private:
    std::map<long long, std::string> titles_;
};

}  // namespace vd
