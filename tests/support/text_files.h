#pragma once
// Whole files as text, for tests that write fixtures and read back what the code wrote.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vd::test {

// The file's bytes; empty when it cannot be read.
inline std::string read_text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes the bytes, creating the folders above the file.
inline void write_text(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

}  // namespace vd::test
