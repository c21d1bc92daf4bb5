#include "server/core/server_paths.h"

#include "common/user_folders.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace vd {

std::string executable_dir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path(ec).string();
    return exe.parent_path().string();
}

namespace {
std::string find_upwards(const std::string& relative) {
    std::error_code ec;
    // An installed copy: <prefix>/games/valdrenn-server and <prefix>/share/valdrenn.
    const fs::path exe_dir = executable_dir();
    const fs::path installed = (exe_dir.parent_path() / "share/valdrenn" / relative).lexically_normal();
    if (!fs::exists(exe_dir / relative, ec) && fs::exists(installed, ec)) return installed.string();
    for (fs::path dir = executable_dir(); !dir.empty(); dir = dir.parent_path()) {
        if (fs::exists(dir / relative, ec)) return (dir / relative).string();
        if (dir == dir.parent_path()) break;
    }
    return {};
}
}  // namespace

std::string find_resource_base() {
    const std::string client = find_upwards("client");
    return client.empty() ? std::string() : fs::path(client).parent_path().string();
}

std::string default_data_dir() {
    std::string found = find_upwards("server/data/items.json");
    if (!found.empty()) return fs::path(found).parent_path().string();
    return source_data_dir();
}

std::string default_db_path() {
    if (folder_writable(".")) return "valdrenn.db";
    return (fs::path(xdg_data_home()) / "valdrenn" / "valdrenn.db").string();
}

std::string source_data_dir() { return VALDRENN_SERVER_SOURCE_DATA; }

std::string default_maps_dir() {
    const std::string base = find_resource_base();
    return (fs::path(base.empty() ? "." : base) / "client/assets/maps").string();
}

std::string default_hair_dir() {
    const std::string base = find_resource_base();
    return (fs::path(base.empty() ? "." : base) / "client/assets/images/Characters/Hair").string();
}

std::set<std::string> list_hair_styles(const std::string& hair_dir) {
    std::set<std::string> styles;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(hair_dir, ec))
        if (entry.is_directory(ec)) styles.insert(entry.path().filename().string());
    return styles;
}

}  // namespace vd
