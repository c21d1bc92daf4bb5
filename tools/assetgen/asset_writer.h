// Writes files under the asset root and remembers the pictures for the contact sheet. Safe to use from
// several threads at once.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "canvas.h"

namespace vd::gen {

class AssetWriter {
public:
    explicit AssetWriter(std::filesystem::path root);

    const std::filesystem::path& root() const { return root_; }
    // rel is relative to the asset root ("images/ui/menu_bg.png").
    void png(const std::string& rel, const Canvas& canvas, bool opaque = false, bool on_contact_sheet = true);
    void bytes(const std::string& rel, const std::vector<unsigned char>& data);
    void text(const std::string& rel, const std::string& data);
    void copy(const std::filesystem::path& from, const std::string& rel);
    // A relative directory symlink rel -> target (target relative to rel's folder).
    void symlink_dir(const std::string& rel, const std::string& target);
    // Adds a picture to the contact sheet only (nothing is written).
    void remember(const std::string& label, const Canvas& canvas, int width = 0, int height = 0);

    struct Entry {
        std::string rel;
        Canvas picture;  // possibly a thumbnail
        int width = 0;   // size of the written picture
        int height = 0;
    };
    // The remembered pictures, sorted by path.
    std::vector<Entry> pictures() const;
    std::size_t files_written() const;

private:
    std::filesystem::path prepare(const std::string& rel);

    std::filesystem::path root_;
    mutable std::mutex mutex_;
    std::vector<Entry> pictures_;
    std::size_t files_ = 0;
};

}  // namespace vd::gen
