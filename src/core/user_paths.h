#pragma once
// Where the files the client writes for the player go: the key bindings beside the configuration,
// screenshots in the player's pictures folder.
#include <string>
#include <string_view>

namespace vd {

// The key bindings file, beside the configuration file (core/user_files.h).
std::string key_bindings_path();

// "<pictures>/Valdrenn": the XDG pictures folder ($XDG_PICTURES_DIR, else the XDG_PICTURES_DIR
// line of user-dirs.dirs in the XDG configuration folder), else ~/Pictures.
std::string screenshot_folder();
// The same from its inputs: the home folder, $XDG_PICTURES_DIR (empty when unset) and the text of
// user-dirs.dirs (empty when there is none).
std::string screenshot_folder_for(const std::string& home, std::string_view pictures_env, std::string_view user_dirs);

}  // namespace vd
