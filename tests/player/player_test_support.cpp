/*
 * Builds the fixtures the player tests share: a private asset tree under the build directory
 * filled with generated PNG sheets, a sink that gathers printed lines, a tile map parsed from text
 * rows, and a loopback TCP listener that reads what a client sends. SheetTree points the resource
 * base at its own folder and clears the sprite-sheet cache on construction and destruction, so no
 * sheet loaded under another base is reused across it. LineCapture is the line sink only while it
 * lives. LoopbackListener accepts its single peer lazily, on the first read_line call.
 */
#include "player_test_support.h"

#include "common/print_line.h"
#include "core/resource_path.h"
#include "gfx/raster.h"
#include "gfx/surface.h"
#include "player/sprite_sheet_cache.h"

#include <SDL_image.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace vd {

namespace fs = std::filesystem;

// Red carries the tag, green the row and blue the column. The byte casts wrap, so colours stay
// distinct only for tags below 256, rows 0 to 5 and columns 0 to 12. Example: tag 17, row 1,
// column 8 gives (17, 60, 170, 255).
SDL_Color frame_colour(int sheet_tag, int row, int col) {
    return SDL_Color{static_cast<Uint8>(sheet_tag), static_cast<Uint8>(row * 40 + 20), static_cast<Uint8>(col * 20 + 10),
                     255};
}

SheetTree::SheetTree() : old_base_(resource_base()) {
    // The pid plus a counter shared by every tree gives each tree its own folder, whether several
    // trees exist in one process or tests run in parallel processes.
    static std::atomic<int> counter{0};
    base_ = std::string(VALDRENN_BUILD_DIR) + "/player_test_tree_" + std::to_string(getpid()) + "_" +
            std::to_string(counter++);
    // Clears whatever an earlier run with the same pid and counter left, so the tree starts empty.
    fs::remove_all(base_);
    fs::create_directories(base_ + "/client/assets/images/characters");
    set_resource_base(base_);
    SpriteSheetCache::instance().clear();
}

// Clears the cache before restoring the base, so sheets loaded from this tree do not outlive it.
// The error_code form of remove_all keeps a failed deletion from throwing out of the destructor.
SheetTree::~SheetTree() {
    SpriteSheetCache::instance().clear();
    set_resource_base(old_base_);
    std::error_code ec;
    fs::remove_all(base_, ec);
}

void SheetTree::write_sheet(const std::string& relative, int cols, int rows, int tag, int frame_w, int frame_h,
                            int band_top, int band_height) {
    SurfacePtr sheet = create_surface(cols * frame_w, rows * frame_h);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            // With band_height 0 the whole frame is filled; otherwise only its band. For example,
            // the legs band (40, 8) fills sheet rows r*64+40 to r*64+47 of frame row r and leaves
            // the rest of the frame unfilled.
            const int top = band_height > 0 ? band_top : 0;
            const int height = band_height > 0 ? band_height : frame_h;
            fill_rect(sheet.get(), SDL_Rect{c * frame_w, r * frame_h + top, frame_w, height}, frame_colour(tag, r, c));
        }
    }
    const fs::path path = fs::path(base_) / relative;
    fs::create_directories(path.parent_path());
    // IMG_SavePNG returns 0 on success; any other result throws, naming the path.
    if (IMG_SavePNG(sheet.get(), path.c_str()) != 0) throw std::runtime_error("cannot write " + path.string());
}

namespace {

struct LookSheet {
    const char* file;
    int cols;
};
// Sheet files and their column counts; all have four rows of 64-pixel frames.
const LookSheet LOOK_SHEETS[] = {
    {"Walk.png", 9}, {"Idle.png", 2}, {"Jump.png", 6}, {"Combat 1h - Halfslash.png", 6}, {"Combat 1h - Idle.png", 2},
};
// Indexed in step with LOOK_SHEETS, so entry s names the hair file of the same state, though two
// combat names use lower-case words.
const char* const HAIR_FILES[] = {"Walk.png", "Idle.png", "Jump.png", "Combat 1h - halfslash.png",
                                  "Combat 1h - idle.png"};

}  // namespace

// Layer tags: body 1, legs 2, feet 3, torso 4, head 5, hair 6; plus 16 x the state's index.
// Bands (in sheet pixels): body everything, legs 40-48, feet 56-64, torso 24-40, head 8-24, hair 0-12.
void SheetTree::write_look(const std::string& gender, const std::string& hair_style) {
    const std::string chars = "client/assets/images/characters/";
    for (int s = 0; s < 5; ++s) {
        const LookSheet& sheet = LOOK_SHEETS[s];
        // Each state gets its own block of 16 tags. Example: state 2 (Jump) gives body 33, legs
        // 34, feet 35, torso 36, head 37 and hair 38.
        const int base_tag = 16 * s;
        write_sheet(chars + "Body/" + gender + "/" + sheet.file, sheet.cols, 4, base_tag + 1);
        write_sheet(chars + "Clothing/" + gender + "/Legs/Pants 03 - Pants/" + sheet.file, sheet.cols, 4,
                    base_tag + 2, 64, 64, 40, 8);
        write_sheet(chars + "Clothing/" + gender + "/Feet/Shoes 01 - Shoes/" + sheet.file, sheet.cols, 4,
                    base_tag + 3, 64, 64, 56, 8);
        write_sheet(chars + "Clothing/" + gender + "/Torso/Shirt 04 - T-shirt/" + sheet.file, sheet.cols, 4,
                    base_tag + 4, 64, 64, 24, 16);
        write_sheet(chars + "Head/" + gender + "/" + sheet.file, sheet.cols, 4, base_tag + 5, 64, 64, 8, 16);
        write_sheet(chars + "Hair/" + hair_style + "/" + HAIR_FILES[s], sheet.cols, 4, base_tag + 6, 64, 64, 0, 12);
    }
}

// Sword tags: idle 100, halfslash 101.
void SheetTree::write_sword() {
    const std::string dir = "client/assets/images/characters/Props/Sword 01/";
    write_sheet(dir + "Combat 1h - Idle.png", 2, 4, 100);
    write_sheet(dir + "Combat 1h - Halfslash.png", 6, 4, 101);
}

namespace {
void capture_line(std::string_view line, void* context) {
    static_cast<LineCapture*>(context)->lines.emplace_back(line);
}
}  // namespace

// Passes this object as the sink's context, which is why copying is deleted; the destructor
// unregisters it by passing null for both.
LineCapture::LineCapture() { set_line_sink(&capture_line, this); }
LineCapture::~LineCapture() { set_line_sink(nullptr, nullptr); }

int LineCapture::count(const std::string& line) const {
    int n = 0;
    for (const auto& l : lines) n += l == line ? 1 : 0;
    return n;
}

// Width comes from the first row. Shorter rows are padded with empty tiles and extra characters of
// longer rows are dropped. Example: rows {"#.", "#"} give a 2 x 2 layer with tiles 1, 0, 1, 0.
MapCollision map_from_rows(const std::vector<std::string>& rows, int tile_size) {
    MapCollision map;
    map.tile_width = tile_size;
    map.tile_height = tile_size;
    map.height = static_cast<int>(rows.size());
    map.width = rows.empty() ? 0 : static_cast<int>(rows.front().size());
    MapCollision::Layer layer;
    layer.width = map.width;
    layer.height = map.height;
    for (const auto& row : rows) {
        for (int c = 0; c < map.width; ++c) layer.tiles.push_back(c < static_cast<int>(row.size()) && row[c] == '#' ? 1 : 0);
    }
    map.layers.push_back(std::move(layer));
    return map;
}

}  // namespace vd

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace vd {

LoopbackListener::LoopbackListener() {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below reads back the one it chose.
    addr.sin_port = 0;
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_fd_, 4) != 0)
        throw std::runtime_error("cannot listen on loopback");
    socklen_t len = sizeof addr;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
}

LoopbackListener::~LoopbackListener() {
    if (peer_fd_ >= 0) ::close(peer_fd_);
    if (listen_fd_ >= 0) ::close(listen_fd_);
}

// The time-out applies separately to the wait for the connection and to each wait for more bytes,
// so one call can last longer than timeout_ms. The line is returned without its newline, and bytes
// after it stay in buffer_ for the next call. A time-out, a failed accept, or the peer closing
// (recv returning 0) all yield nothing, and any partial line stays buffered.
std::optional<std::string> LoopbackListener::read_line(int timeout_ms) {
    if (peer_fd_ < 0) {
        pollfd p{listen_fd_, POLLIN, 0};
        if (::poll(&p, 1, timeout_ms) <= 0) return std::nullopt;
        peer_fd_ = ::accept(listen_fd_, nullptr, nullptr);
        if (peer_fd_ < 0) return std::nullopt;
    }
    for (;;) {
        const auto newline = buffer_.find('\n');
        if (newline != std::string::npos) {
            std::string line = buffer_.substr(0, newline);
            buffer_.erase(0, newline + 1);
            return line;
        }
        pollfd p{peer_fd_, POLLIN, 0};
        if (::poll(&p, 1, timeout_ms) <= 0) return std::nullopt;
        char chunk[4096];
        const ssize_t n = ::recv(peer_fd_, chunk, sizeof chunk, 0);
        if (n <= 0) return std::nullopt;
        buffer_.append(chunk, static_cast<size_t>(n));
    }
}

}  // namespace vd
