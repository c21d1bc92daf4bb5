/*
 * Finds the resource base once, from the executable's own path, and joins relative paths onto it.
 * The base is cached in a function-local static on first use, and set_resource_base replaces it
 * for the rest of the run. On top of this, one helper matches a path part by part while ignoring
 * letter case, and another keeps a path received from the server inside client/.
 */
#include "core/resource_path.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace vd {
namespace fs = std::filesystem;

namespace {

// Checks in this order: the executable's folder when it holds client/; then the installed share
// folder beside its parent; then the nearest ancestor that holds client/; and finally the
// executable's folder itself. When /proc/self/exe cannot be read, the working folder is used
// instead.
std::string find_base() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    fs::path dir = ec ? fs::current_path(ec) : exe.parent_path();
    // An installed copy: <prefix>/games/valdrenn and <prefix>/share/valdrenn/client.
    const fs::path installed = (dir.parent_path() / "share" / "valdrenn").lexically_normal();
    if (!fs::is_directory(dir / "client", ec) && fs::is_directory(installed / "client", ec)) return installed.string();
    for (fs::path p = dir; !p.empty(); p = p.parent_path()) {
        if (fs::is_directory(p / "client", ec)) return p.string();
        // The root is its own parent, so the loop stops there.
        if (p == p.parent_path()) break;
    }
    return dir.string();
}

std::string& base_storage() {
    static std::string base = find_base();
    return base;
}

bool iequals(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

}  // namespace

const std::string& resource_base() { return base_storage(); }

void set_resource_base(const std::string& base) { base_storage() = base; }

std::string get_resource_path(const std::string& relative_path) {
    const std::string& base = resource_base();
    if (base.empty()) return relative_path;
    if (base.back() == '/') return base + relative_path;
    return base + "/" + relative_path;
}

std::string get_asset_path(const std::string& asset_relative_path) {
    return get_resource_path("client/assets/" + asset_relative_path);
}

// Tries each part of the path exactly first, then by a case-blind scan of its folder that takes
// the first match. If any part has no match, the input is returned unchanged.
std::string resolve_case_insensitive(const std::string& path) {
    std::error_code ec;
    if (fs::exists(path, ec)) return path;
    fs::path p(path);
    fs::path current = p.root_path();
    for (const auto& part : p.relative_path()) {
        fs::path exact = current / part;
        if (fs::exists(exact, ec)) {
            current = exact;
            continue;
        }
        bool found = false;
        for (const auto& entry : fs::directory_iterator(current.empty() ? "." : current, ec)) {
            if (iequals(entry.path().filename().string(), part.string())) {
                current = current / entry.path().filename();
                found = true;
                break;
            }
        }
        if (!found) return path;
    }
    return current.string();
}

std::optional<std::string> confine_to_client(const std::string& untrusted, const std::string& relative_to) {
    if (untrusted.empty() || untrusted.front() == '/' || untrusted.find('\0') != std::string::npos)
        return std::nullopt;
    fs::path client = fs::path(get_resource_path("client")).lexically_normal();
    fs::path full = (fs::path(relative_to) / untrusted).lexically_normal();
    auto rel = full.lexically_relative(client);
    // lexically_relative gives an empty path when the roots differ, and a path starting with ..
    // when full lies outside client/; both are refused.
    if (rel.empty() || *rel.begin() == "..") return std::nullopt;
    for (const auto& part : fs::path(untrusted)) {
        if (part == "..") return std::nullopt;  // no climbing, even when it comes back inside
    }
    return full.string();
}

}  // namespace vd
