#pragma once
// The per-user folders of the XDG base directory rules, and whether a folder can be written.
#include <string>

namespace vd {

// $XDG_CONFIG_HOME when it is set to an absolute path, else <home>/.config.
std::string xdg_config_home(const char* xdg_config_home_value, const char* home);
// $XDG_DATA_HOME when it is set to an absolute path, else <home>/.local/share.
std::string xdg_data_home(const char* xdg_data_home_value, const char* home);
// The same two read from this process's environment.
std::string xdg_config_home();
std::string xdg_data_home();

// True when `dir`, or the nearest folder above it that exists, lets this process create files.
// The permission bits count for root too: a folder made read-only is not written into.
bool folder_writable(const std::string& dir);

}  // namespace vd
