/*
 * Chooses the folder for the player's writable files. A folder fixed with set_user_files_dir wins;
 * otherwise client/data under the resource base is used when that base is not an installed share
 * folder and the folder is writable; otherwise valdrenn under the configuration home. The rule is
 * worked out again on every call.
 */
#include "core/user_files.h"

#include "common/user_folders.h"
#include "core/resource_path.h"

#include <filesystem>

namespace vd {
namespace fs = std::filesystem;

namespace {

std::string& fixed_dir() {
    static std::string dir;
    return dir;
}

}  // namespace

bool installed_resource_base(const std::string& resource_base) {
    fs::path base = fs::path(resource_base).lexically_normal();
    // A trailing slash leaves an empty filename, so stepping to the parent lets
    // ".../share/valdrenn/" match just as ".../share/valdrenn" does.
    if (!base.has_filename()) base = base.parent_path();
    return base.filename() == "valdrenn" && base.parent_path().filename() == "share";
}

std::string choose_user_files_dir(const std::string& resource_base, const std::string& config_home) {
    const fs::path data = fs::path(resource_base) / "client" / "data";
    if (!installed_resource_base(resource_base) && folder_writable(data.string())) return data.string();
    return (fs::path(config_home) / "valdrenn").string();
}

std::string user_files_dir() {
    if (!fixed_dir().empty()) return fixed_dir();
    return choose_user_files_dir(resource_base(), xdg_config_home());
}

std::string user_file_path(const std::string& name) { return user_files_dir() + "/" + name; }

void set_user_files_dir(const std::string& dir) { fixed_dir() = dir; }

}  // namespace vd
