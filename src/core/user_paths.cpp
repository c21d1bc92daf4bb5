/*
 * Works out where key bindings and screenshots are written. Screenshots go under the pictures
 * folder: $XDG_PICTURES_DIR when it expands to a path, else the XDG_PICTURES_DIR line of
 * user-dirs.dirs, else ~/Pictures. screenshot_folder only gathers the environment and the file's
 * text; screenshot_folder_for applies the rule.
 */
#include "core/user_paths.h"

#include "core/user_files.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace vd {
namespace {

std::string env_or_empty(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A user-dirs value: "$HOME/..." or an absolute path; anything else counts as none.
std::string expanded(std::string_view value, const std::string& home) {
    // Drops one pair of outer double quotes: "\"$HOME/Pics\"" with home /h gives /h/Pics. A
    // relative value such as Pics gives "", which means none.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.rfind("$HOME", 0) == 0) return home + std::string(value.substr(5));
    if (!value.empty() && value.front() == '/') return std::string(value);
    return "";
}

// The XDG_PICTURES_DIR line of user-dirs.dirs.
std::string pictures_line(std::string_view text, const std::string& home) {
    const std::string_view key = "XDG_PICTURES_DIR=";
    std::string found;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
        // There is no break, so the last matching line wins even when it expands to nothing.
        if (line.rfind(key, 0) == 0) found = expanded(line.substr(key.size()), home);
    }
    return found;
}

}  // namespace

std::string key_bindings_path() { return user_file_path("key_bindings"); }

std::string screenshot_folder_for(const std::string& home, std::string_view pictures_env, std::string_view user_dirs) {
    std::string pictures = expanded(pictures_env, home);
    if (pictures.empty()) pictures = pictures_line(user_dirs, home);
    // A pictures folder set to the home folder itself means the player has none.
    while (pictures.size() > 1 && pictures.back() == '/') pictures.pop_back();
    if (pictures.empty() || pictures == home) pictures = home + "/Pictures";
    return pictures + "/Valdrenn";
}

std::string screenshot_folder() {
    std::string home = env_or_empty("HOME");
    if (home.empty()) home = ".";
    std::string config_home = env_or_empty("XDG_CONFIG_HOME");
    if (config_home.empty()) config_home = home + "/.config";
    std::ifstream in(config_home + "/user-dirs.dirs");
    std::ostringstream text;
    if (in) text << in.rdbuf();
    // Only the first 64 KiB of the file is searched.
    const std::string user_dirs = text.str().substr(0, 64 * 1024);
    return screenshot_folder_for(home, env_or_empty("XDG_PICTURES_DIR"), user_dirs);
}

}  // namespace vd
