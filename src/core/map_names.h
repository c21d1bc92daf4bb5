#pragma once
// The server names maps by number; the client loads them by TMX file name.
#include <string>
#include <utility>
#include <vector>

namespace vd {

extern const std::vector<std::pair<long long, std::string>> MAP_ID_TO_FILENAME;

// The table's file name for the id, "sydney_a.tmx" when the id is not in the table.
std::string get_map_filename(long long map_id);
// A map file's name without ".tmx": the folder of its pictures and the name of its NPC set.
std::string map_base_name(const std::string& filename);
// The id of the first row whose file name equals `filename`, 100001 when none does.
long long get_map_id_from_filename(const std::string& filename);

}  // namespace vd
