#pragma once
// Where the files the player's runs write (the configuration, the saved user name, key bindings,
// screenshots) live. A copy of the game whose client/data is writable (the build tree, a portable
// copy) keeps them there; an installed copy (its resource base is <prefix>/share/valdrenn) or a
// read-only one keeps them in $XDG_CONFIG_HOME/valdrenn, by default ~/.config/valdrenn.
#include <string>

namespace vd {

// The folder of the user's files for the current resource base (see the top of this file), or the
// folder given to set_user_files_dir. It may not exist yet: writers create it.
std::string user_files_dir();
// user_files_dir() and the file name joined with "/".
std::string user_file_path(const std::string& name);
// Fixes the folder for the rest of the run; an empty string goes back to the rule above.
void set_user_files_dir(const std::string& dir);

// The rule itself for a resource base and a configuration home ($XDG_CONFIG_HOME or ~/.config).
std::string choose_user_files_dir(const std::string& resource_base, const std::string& config_home);
// True when the resource base is an installed share folder (<prefix>/share/valdrenn).
bool installed_resource_base(const std::string& resource_base);

}  // namespace vd
