/*
 * Loads every sprite sheet a player figure uses and cuts each into a grid of lazy frames. For each
 * animation state in the table it builds body, hair, head, torso, legs and feet layers; the sword
 * gets its own sheets and scales. All loads pass through sheet_entry, which looks in the shared
 * sheet cache, refuses paths that climb out of the asset tree, converts to ARGB8888 and cuts; a
 * failed load is cached as well, as transparent frames with its reason.
 */
#include "player/player_animation.h"

#include "common/peer_text.h"
#include "common/print_line.h"
#include "core/resource_path.h"
#include "gfx/image.h"
#include "gfx/raster.h"
#include "player/player.h"
#include "player/sprite_sheet_cache.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace vd {

namespace {

const char* const CHARACTERS_DIR = "client/assets/images/characters/";

struct StateSheet {
    const char* state;
    const char* sheet;        // file name of the body, head and clothing sheets
    const char* hair_action;  // action word of the hair sheets
    std::optional<int> rows;  // grid of the body, head and clothing sheets (none: 64-pixel squares)
    std::optional<int> cols;
    std::optional<int> hair_rows;  // grid of the hair sheets
    std::optional<int> hair_cols;
};

const StateSheet STATE_SHEETS[] = {
    {"walk", "Walk.png", "walk", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    {"idle", "Idle.png", "idle", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    {"jump", "Jump.png", "jump", 4, 6, 4, 6},
    {"attack", "Combat 1h - Halfslash.png", "Combat 1h - Halfslash", 4, 6, std::nullopt, std::nullopt},
    {"attack_idle", "Combat 1h - Idle.png", "Combat 1h - Idle", 4, 2, std::nullopt, std::nullopt},
};

// Truncates toward zero: 64 at scale 2.5 gives 160, and 65 at 2.5 gives 162.
int scaled(int size, double scale) { return static_cast<int>(size * scale); }

FrameGrid transparent_grid(int rows, int cols, int w, int h) {
    const Frame frame(SpriteSheetCache::instance().transparent_frame(w, h));
    // Every cell copies one Frame, so all cells share one transparent surface; negative counts
    // give an empty grid.
    return FrameGrid(static_cast<size_t>(std::max(rows, 0)), FrameRow(static_cast<size_t>(std::max(cols, 0)), frame));
}

FrameGrid cut_sheet(const SharedSurface& sheet, std::optional<int> rows, std::optional<int> cols, int frame_width,
                    int frame_height, double scale) {
    int fw = frame_width;
    int fh = frame_height;
    int nrows = 0;
    int ncols = 0;
    if (rows && cols) {
        nrows = std::max(*rows, 0);
        ncols = std::max(*cols, 0);
        // With both counts given, the frame size comes from the sheet and the passed size is
        // ignored: a 384 x 256 sheet split 4 rows by 6 columns gives 64 x 64 frames, and integer
        // division drops leftover pixels at the right and bottom.
        fw = ncols > 0 ? std::max(1, sheet->w / ncols) : 1;
        fh = nrows > 0 ? std::max(1, sheet->h / nrows) : 1;
    } else {
        // Otherwise a missing count is how many whole frames of the given size fit, and a size of
        // zero or less gives a count of zero and so an empty grid.
        ncols = cols ? std::max(*cols, 0) : (frame_width > 0 ? sheet->w / frame_width : 0);
        nrows = rows ? std::max(*rows, 0) : (frame_height > 0 ? sheet->h / frame_height : 0);
    }
    const int tw = scaled(fw, scale);
    const int th = scaled(fh, scale);
    const SDL_Rect bounds{0, 0, sheet->w, sheet->h};
    FrameGrid grid;
    grid.reserve(static_cast<size_t>(nrows));
    for (int r = 0; r < nrows; ++r) {
        FrameRow row;
        row.reserve(static_cast<size_t>(ncols));
        for (int c = 0; c < ncols; ++c) {
            const SDL_Rect frame{c * fw, r * fh, fw, fh};
            SDL_Rect area;
            // A cell that hangs over the sheet edge is clipped to its visible part, yet that part
            // is still scaled to the full tw x th.
            if (!SDL_IntersectRect(&frame, &bounds, &area)) {
                // Entirely off the sheet: nothing to show at the full frame size.
                row.emplace_back(SpriteSheetCache::instance().transparent_frame(tw, th));
                continue;
            }
            row.emplace_back(sheet, area, tw, th);  // cut and scaled when first shown
        }
        grid.push_back(std::move(row));
    }
    return grid;
}

// Appearance names come from character records, so a sheet path must not climb out of the asset
// tree: no absolute paths and no ".." components.
bool stays_inside(const std::string& relative) {
    // Splits on '/' and rejects any part that is exactly "..": "Hair/../x" fails at its second
    // part, while "..a/b" passes; after the last part start reaches size() + 1 and the loop ends.
    if (relative.empty() || relative.front() == '/') return false;
    size_t start = 0;
    while (start <= relative.size()) {
        const size_t end = std::min(relative.find('/', start), relative.size());
        if (end - start == 2 && relative.compare(start, 2, "..") == 0) return false;
        start = end + 1;
    }
    // An embedded NUL would cut the path short once it is handed to C file functions.
    return relative.find('\0') == std::string::npos;
}

// Loads and cuts a sheet, or takes it from the cache. Prints nothing: a sheet that does not load is
// remembered with its reason and transparent frames.
std::optional<SpriteSheetCache::Entry> sheet_entry(const std::string& path, std::optional<int> rows,
                                                   std::optional<int> cols, int frame_width, int frame_height,
                                                   double scale) {
    SpriteSheetCache& cache = SpriteSheetCache::instance();
    // The key holds the resolved path together with the grid and scale, so one sheet cut two ways
    // is stored twice.
    const SpriteSheetCache::Key key{get_resource_path(path), rows, cols, frame_width, frame_height, scale};
    if (auto hit = cache.find(key)) return hit;

    // The reason kept when the path is refused; when the path is allowed, load_image is handed
    // this string for its own reason.
    std::string error = "the path leaves the asset folder";
    SurfacePtr sheet = stays_inside(path) ? load_image(key.path, &error) : nullptr;
    SpriteSheetCache::Entry entry;
    // Frames copy four bytes per pixel, so other formats are converted first; a null copy takes
    // the missing branch below.
    if (sheet && sheet->format->format != SDL_PIXELFORMAT_ARGB8888) sheet = copy_surface(sheet.get());
    if (sheet) {
        entry.loaded = true;
        entry.grid = cut_sheet(share(std::move(sheet)), rows, cols, frame_width, frame_height, scale);
    } else {
        entry.error = error;
        // Absent counts give a 1 x 1 grid of transparent frames at the requested frame size after
        // scaling.
        entry.grid = transparent_grid(rows.value_or(1), cols.value_or(1), scaled(frame_width, scale),
                                      scaled(frame_height, scale));
    }
    cache.store(key, entry);
    return entry;
}

std::string character_sheet(const char* layer_dir, const std::string& gender, const char* sheet) {
    return std::string(CHARACTERS_DIR) + layer_dir + "/" + gender + "/" + sheet;
}

std::string clothing_sheet(const std::string& gender, const char* part, const char* sheet) {
    return std::string(CHARACTERS_DIR) + "Clothing/" + gender + "/" + part + "/" + sheet;
}

}  // namespace

std::string capitalize(const std::string& word) {
    std::string out = word;
    for (size_t i = 0; i < out.size(); ++i) {
        const auto ch = static_cast<unsigned char>(out[i]);
        out[i] = static_cast<char>(i == 0 ? std::toupper(ch) : std::tolower(ch));
    }
    return out;
}

FrameGrid load_spritesheet(const std::string& path, std::optional<int> rows, std::optional<int> cols,
                           int frame_width, int frame_height, double scale) {
    auto entry = sheet_entry(path, rows, cols, frame_width, frame_height, scale);
    // A cached failure prints again on every call, not only the first.
    if (!entry->loaded) print_line("Missing sprite: " + printable(path) + " - " + printable(entry->error));
    return std::move(entry->grid);
}

FrameGrid load_hair_color_sprites(const std::string& hair_style, const std::string& action,
                                  const std::optional<std::string>& hair_color, std::optional<int> rows,
                                  std::optional<int> cols) {
    const std::string base = std::string(CHARACTERS_DIR) + "Hair/" + hair_style + "/";
    // A colour sheet that does not load falls back quietly to the style's plain sheet, named by
    // the capitalized action: "walk" becomes "Walk.png".
    if (hair_color && !hair_color->empty()) {
        auto variant = sheet_entry(base + action + "/" + *hair_color + ".png", rows, cols, SHEET_FRAME_SIZE,
                                   SHEET_FRAME_SIZE, CHARACTER_SCALE);
        if (variant->loaded) return std::move(variant->grid);
    }
    return load_spritesheet(base + capitalize(action) + ".png", rows, cols);
}

std::map<std::string, WeaponAnimations> load_weapon_animations() {
    const std::string dir = std::string(CHARACTERS_DIR) + "Props/Sword 01/";
    WeaponAnimations sword;
    // Weapon sheets use their own scales, so their frames differ in size from the body's.
    sword["idle"] = load_spritesheet(dir + "Combat 1h - Idle.png", 4, 2, SHEET_FRAME_SIZE, SHEET_FRAME_SIZE, 3.3);
    sword["halfslash"] =
        load_spritesheet(dir + "Combat 1h - Halfslash.png", 4, 6, SHEET_FRAME_SIZE, SHEET_FRAME_SIZE, 2.5);
    std::map<std::string, WeaponAnimations> weapons;
    weapons["sword_01"] = std::move(sword);
    return weapons;
}

AnimationSet load_player_animations(const std::string& gender, const std::string& hair_style,
                                    const std::optional<std::string>& hair_color) {
    AnimationSet set;
    for (const StateSheet& s : STATE_SHEETS) {
        LayerFrames& layers = set.states[s.state];
        layers["body"] = load_spritesheet(character_sheet("Body", gender, s.sheet), s.rows, s.cols);
        // Hair takes its own action word and grid, which may differ from those of the other
        // layers.
        layers["hair"] = load_hair_color_sprites(hair_style, s.hair_action, hair_color, s.hair_rows, s.hair_cols);
        layers["head"] = load_spritesheet(character_sheet("Head", gender, s.sheet), s.rows, s.cols);
        layers["torso"] = load_spritesheet(clothing_sheet(gender, "Torso/Shirt 04 - T-shirt", s.sheet), s.rows, s.cols);
        layers["legs"] = load_spritesheet(clothing_sheet(gender, "Legs/Pants 03 - Pants", s.sheet), s.rows, s.cols);
        layers["feet"] = load_spritesheet(clothing_sheet(gender, "Feet/Shoes 01 - Shoes", s.sheet), s.rows, s.cols);
    }
    set.weapons = load_weapon_animations();
    return set;
}

AnimationSet load_player_animations(const Player& player) {
    return load_player_animations(player.gender, player.hair_style, player.hair_color);
}

}  // namespace vd
