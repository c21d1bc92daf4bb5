#pragma once
// Shows the 1920 by 1080 world surface in a window: copied row by row when the window has the
// world's size, otherwise scaled (nearest neighbour) into the window's letterbox with black bars.
// The scaled picture is exactly SDL's nearest-neighbour scaling: which source pixel each window
// column and row takes is read once per window size from SDL's own scaler, then every frame is a
// plain table lookup. Where the table repeats every four window pixels in a way SIMD can take
// (two thirds, as a 1280 by 720 window, or half), four window pixels come from two loads and a
// shuffle.
#include <SDL.h>

#include <vector>

namespace vd {

class LetterboxScaler {
public:
    void present(SDL_Surface* world, SDL_Surface* screen);
    // True when the window has the world's size and keeps its colour in the same bytes, so that
    // `present` would copy the world unchanged and drawing straight onto the window gives the
    // same picture.
    static bool shows_unchanged(const SDL_Surface* world, const SDL_Surface* screen);
    // The same for a world picture of w x h in the layout `create_surface` gives, before it exists.
    static bool shows_unchanged(int world_w, int world_h, const SDL_Surface* screen);
    // Per world row, 1 when `present` shows it in the window, 0 when the scaling skips it; null
    // when every row is shown or `present` would scale some other way.
    const Uint8* shown_rows(const SDL_Surface* world, const SDL_Surface* screen);

private:
    bool copy_same_size(SDL_Surface* world, SDL_Surface* screen) const;
    bool scale_by_table(SDL_Surface* world, SDL_Surface* screen, const SDL_Rect& target);
    void learn_mapping(int src_w, int src_h, int dst_w, int dst_h);
    void scale_row(Uint32* out, const Uint32* in, int width) const;

    // A repeat of the column table: every group of four window columns takes the same offsets
    // from its first source column, and each group starts `step` source columns after the last.
    struct Repeat {
        int offsets[4];
        int step;
    };
    static const Repeat REPEATS[];

    int src_w_ = 0, src_h_ = 0, dst_w_ = 0, dst_h_ = 0;
    std::vector<int> source_x_;  // per window column of the picture
    std::vector<int> source_y_;  // per window row of the picture
    int repeat_ = -1;            // the index in REPEATS the column table follows, or -1
    int repeat_columns_ = 0;     // the window columns [0, repeat_columns_) taken four at a time
    std::vector<Uint8> shown_;   // per source row: taken by some window row
};

}  // namespace vd
