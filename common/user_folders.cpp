#include "common/user_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace vd {
namespace fs = std::filesystem;

namespace {

// HOME when it is absolute, else the password file's entry, else the temporary folder.
fs::path home_folder(const char* home) {
    if (home && home[0] == '/') return home;
    const passwd* entry = ::getpwuid(::geteuid());
    if (entry && entry->pw_dir && entry->pw_dir[0] == '/') return entry->pw_dir;
    return fs::temp_directory_path();
}

// Relative values are invalid by the XDG rules and are ignored.
std::string xdg_folder(const char* value, const char* home, const char* below_home) {
    if (value && value[0] == '/') return value;
    return (home_folder(home) / below_home).string();
}

}  // namespace

std::string xdg_config_home(const char* value, const char* home) { return xdg_folder(value, home, ".config"); }

std::string xdg_data_home(const char* value, const char* home) { return xdg_folder(value, home, ".local/share"); }

std::string xdg_config_home() { return xdg_config_home(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")); }

std::string xdg_data_home() { return xdg_data_home(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")); }

bool folder_writable(const std::string& dir) {
    std::error_code ec;
    fs::path p = fs::absolute(dir, ec);
    while (!p.empty() && !fs::exists(p, ec)) {
        if (p == p.parent_path()) return false;
        p = p.parent_path();
    }
    struct stat info {};
    if (p.empty() || ::stat(p.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    if (::access(p.c_str(), W_OK | X_OK) != 0) return false;  // also a read-only file system
    if (::geteuid() != 0) return true;
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

}  // namespace vd
