#pragma once
// A still picture of a character: one frame (first column, row of the facing) of each layered
// Idle sheet, stacked in a fixed order and centred on one point. Frames are cut and scaled once
// per sheet, row and scale, and kept for the preview's life.
#include "common/json_util.h"
#include "gfx/surface.h"

#include <SDL.h>

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace vd {

class CharacterPreview {
public:
    static constexpr int SHEET_COLUMNS = 3;
    static constexpr int SHEET_ROWS = 4;

    CharacterPreview(int window_width, int window_height, double scale = 4.0);

    // Draws the layers of `appearance` and `gear` (absent or empty counts as empty) centred on
    // `centre`, by default (window width // 2, window height // 1.3).
    void draw_preview(SDL_Surface* target, const std::optional<Json>& appearance = std::nullopt,
                      const std::optional<Json>& gear = std::nullopt,
                      std::optional<SDL_Point> centre = std::nullopt);

    // The sheet paths (relative to the resource base) drawn for an appearance and gear, in order.
    static std::vector<std::string> layer_paths(const Json& appearance, const Json& gear);
    // "back" 0, "left" 1, "front" 2, "right" 3; anything else 2.
    static int direction_row(const std::string& direction);

    SDL_Point default_centre() const;
    double scale() const { return scale_; }
    std::size_t cached_frames() const { return cache_.size(); }

private:
    const SDL_Surface* _frame(const std::string& sheet_path, int row);

    int window_w_, window_h_;
    double scale_;
    // (sheet path, columns, rows, row, column, scale) -> prepared frame
    std::map<std::tuple<std::string, int, int, int, int, double>, SurfacePtr> cache_;
};

}  // namespace vd
