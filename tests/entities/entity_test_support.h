#pragma once
// Helpers of the entity tests: the media layer, a throw-away resource tree with generated enemy
// sheets, and pixel checks.
#include "common/json_util.h"
#include "gfx/surface.h"

#include <SDL.h>

#include <string>
#include <vector>

namespace vd::test {

// Brings SDL up once for the whole test program.
void ensure_media();

// A temporary resource base with client/; restores the old base and empties the enemy sheet cache.
class EnemyTree {
public:
    EnemyTree();
    ~EnemyTree();
    EnemyTree(const EnemyTree&) = delete;
    EnemyTree& operator=(const EnemyTree&) = delete;

    const std::string& base() const { return base_; }
    // Writes a PNG strip under client/<relative>: `frames` frames of frame_w x height, frame i
    // filled with strip_colour(i); `extra` more columns of white at the right end.
    void write_strip(const std::string& relative, int frames, int frame_w, int height, int extra = 0);
    // Writes any surface as a PNG at a path relative to the base.
    void write_png(const std::string& relative_to_base, SDL_Surface* surface);

private:
    std::string base_;
    std::string old_base_;
};

SDL_Color strip_colour(int frame);

// A full enemy record with one action per animation name: {name: {sprite_path, frame_count, frame_duration}}.
Json enemy_record(const Json& id, const std::string& state, const Json& actions, double x = 0, double y = 0);
Json action(const std::string& sprite_path, int frame_count, double frame_duration = 120);

bool same_colour(SDL_Color a, SDL_Color b);
// A transparent ARGB test surface.
SurfacePtr blank_surface(int w = 400, int h = 300);

}  // namespace vd::test
