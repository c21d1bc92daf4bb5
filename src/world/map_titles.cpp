/*
 * Picks the name shown for a map: its printable "title" property or, if that is empty, the file's
 * base name, cut to MAX_BYTES at a character start. `of` caches titles by map id and reads a map
 * file only on the first request. When the read throws, the error is logged and the base name is
 * cached instead, so a failing file is read only once.
 */
#include "world/map_titles.h"

#include <exception>

#include "common/peer_text.h"
#include "common/print_line.h"
#include "common/tmx_map.h"
#include "core/map_names.h"
#include "core/resource_path.h"

namespace vd {

namespace {

// Cut to MAX_BYTES without splitting a UTF-8 sequence.
std::string cut(std::string text) {
    if (text.size() <= MapTitles::MAX_BYTES) return text;
    // Steps back over UTF-8 continuation bytes so the cut lands at a character's start; e.g. a
    // two-byte character at bytes 59 and 60 is dropped whole, leaving 59 bytes.
    std::size_t end = MapTitles::MAX_BYTES;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

}  // namespace

std::string MapTitles::title_of(const TmxMap& map, const std::string& map_filename) {
    const std::string title = printable(map.properties.string_or("title", ""));
    return cut(title.empty() ? map_base_name(map_filename) : title);
}

const std::string& MapTitles::of(long long map_id) {
    auto found = titles_.find(map_id);
    if (found != titles_.end()) return found->second;
    const std::string file = get_map_filename(map_id);
    std::string title;
    try {
        title = title_of(TmxMap::load(get_asset_path("maps/" + file)), file);
    } catch (const std::exception& e) {
        print_line("[Travel] No title for " + file + ": " + e.what());
        title = map_base_name(file);
    }
    return titles_.emplace(map_id, std::move(title)).first->second;
}

}  // namespace vd
