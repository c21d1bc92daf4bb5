#pragma once
// Where the server finds what it did not get on the command line.
#include <set>
#include <string>

namespace vd {

// The folder of the running executable.
std::string executable_dir();
// Below, "upwards" looks in <prefix>/share/valdrenn first for an executable installed in <prefix>/games (or bin).
// The nearest folder, from the executable's folder upwards, that holds client/; empty when none.
std::string find_resource_base();
// The catalogue folder: <exe dir>/server/data, else the nearest server/data upwards, else the sources'.
std::string default_data_dir();
// valdrenn.db in the working folder when it is writable, else $XDG_DATA_HOME/valdrenn/valdrenn.db.
std::string default_db_path();
// The catalogue folder of the source tree this server was built from.
std::string source_data_dir();
// The TMX maps: <resource base>/client/assets/maps.
std::string default_maps_dir();
// The installed hair style folders (names of the folders in `hair_dir`); empty when it does not exist.
std::set<std::string> list_hair_styles(const std::string& hair_dir);
std::string default_hair_dir();

}  // namespace vd
