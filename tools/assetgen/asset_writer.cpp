/*
 * Writes generated assets under one root folder and keeps the pictures meant for a contact sheet.
 * File writes go through prepare, which creates parent folders and counts the file under the
 * mutex; png encodes the canvas and may also remember it, and pictures hands back a sorted copy.
 * The mutex guards files_ and pictures_, so threads can share one writer.
 */
#include "asset_writer.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "png_writer.h"

namespace vd::gen {

namespace fs = std::filesystem;

AssetWriter::AssetWriter(fs::path root) : root_(std::move(root)) { fs::create_directories(root_); }

fs::path AssetWriter::prepare(const std::string& rel) {
    std::lock_guard lock(mutex_);
    const fs::path full = root_ / rel;
    fs::create_directories(full.parent_path());
    // Counted before the file is opened, so a write that then fails still counts.
    ++files_;
    return full;
}

void AssetWriter::png(const std::string& rel, const Canvas& canvas, bool opaque, bool on_contact_sheet) {
    bytes(rel, encode_png(canvas, opaque));
    if (on_contact_sheet) {
        // Large pictures are kept as thumbnails: the contact sheet shows them smaller anyway.
        constexpr int LIMIT = 640;
        if (canvas.width() > LIMIT || canvas.height() > LIMIT) {
            // The smaller ratio makes both sides fit within 640 while keeping the aspect: 1280 by
            // 720 gives f = 0.5 and a 640 by 360 thumbnail, and max(1, ...) keeps a very thin side
            // at least one pixel.
            const double f = std::min(static_cast<double>(LIMIT) / canvas.width(), static_cast<double>(LIMIT) / canvas.height());
            remember(rel,
                     canvas.scaled_smooth(std::max(1, static_cast<int>(canvas.width() * f)),
                                          std::max(1, static_cast<int>(canvas.height() * f))),
                     canvas.width(), canvas.height());
        } else {
            remember(rel, canvas);
        }
    }
}

void AssetWriter::remember(const std::string& label, const Canvas& canvas, int width, int height) {
    std::lock_guard lock(mutex_);
    // A width or height of 0 or less falls back to the canvas's own size.
    pictures_.push_back(Entry{label, canvas, width > 0 ? width : canvas.width(), height > 0 ? height : canvas.height()});
}

std::vector<AssetWriter::Entry> AssetWriter::pictures() const {
    std::lock_guard lock(mutex_);
    std::vector<Entry> sorted = pictures_;
    // Sorting by path gives one order whatever order threads added the pictures in.
    std::sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) { return a.rel < b.rel; });
    return sorted;
}

std::size_t AssetWriter::files_written() const {
    std::lock_guard lock(mutex_);
    return files_;
}

void AssetWriter::bytes(const std::string& rel, const std::vector<unsigned char>& data) {
    const fs::path full = prepare(rel);
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // The stream check after writing covers a failed open as well as a failed write; trunc
    // replaces any earlier file.
    if (!out) {
        throw std::runtime_error("cannot write " + full.string());
    }
}

void AssetWriter::text(const std::string& rel, const std::string& data) {
    bytes(rel, std::vector<unsigned char>(data.begin(), data.end()));
}

void AssetWriter::copy(const fs::path& from, const std::string& rel) {
    const fs::path full = prepare(rel);
    fs::copy_file(from, full, fs::copy_options::overwrite_existing);
}

void AssetWriter::symlink_dir(const std::string& rel, const std::string& target) {
    // Does not go through prepare, so links are not counted in files_written.
    std::lock_guard lock(mutex_);
    const fs::path full = root_ / rel;
    fs::create_directories(full.parent_path());
    std::error_code ec;
    // An existing link is removed so a changed target takes effect; the error_code forms keep
    // these checks from throwing.
    if (fs::is_symlink(full, ec)) {
        fs::remove(full, ec);
    }
    if (fs::exists(full, ec)) {
        return;  // a real folder of that name (case-insensitive file system): nothing to link
    }
    // Throws if the link cannot be made; a relative target is resolved from the link's own folder.
    fs::create_directory_symlink(target, full);
}

}  // namespace vd::gen
