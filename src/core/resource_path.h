#pragma once
// Every asset and data file is addressed relative to one base folder, the resource base.
#include <optional>
#include <string>

namespace vd {

// The folder that holds client/: the executable's folder, <prefix>/share/valdrenn for an executable
// installed in <prefix>/games (or bin), or the nearest parent of the executable's folder that holds client/.
const std::string& resource_base();
// Points the resource base elsewhere (tests use their own trees).
void set_resource_base(const std::string& base);

// The resource base and the relative path joined with "/". Does not check that the file exists.
std::string get_resource_path(const std::string& relative_path);
// get_resource_path("client/assets/" + path).
std::string get_asset_path(const std::string& asset_relative_path);

// The path itself when it exists, otherwise the same path matched without regard to letter case
// (images/ui and images/UI both resolve); the original path when nothing matches.
std::string resolve_case_insensitive(const std::string& path);

// A path received from the server, confined to the resource base's client/ folder.
// `relative_to` is the folder the path is taken from; absolute paths and paths that climb out
// of client/ give nothing.
std::optional<std::string> confine_to_client(const std::string& untrusted, const std::string& relative_to);

}  // namespace vd
