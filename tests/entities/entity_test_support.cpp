/*
 * Test support for the entity tests: it starts the media layer once, builds a throw-away resource
 * tree, writes generated enemy sprite strips into it as PNGs, and builds JSON enemy records. An
 * EnemyTree points the global resource base at its own directory and empties the enemy sheet cache
 * when it is built and when it is destroyed, so sheets loaded in one test never reach the next.
 */
#include "entity_test_support.h"

#include "core/resource_path.h"
#include "entities/enemy_sheet_cache.h"
#include "gfx/media.h"
#include "gfx/raster.h"

#include <SDL_image.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace vd::test {

namespace fs = std::filesystem;

void ensure_media() {
    // A function-local static, so the media layer is built on the first call only and lives until
    // the program exits.
    static std::unique_ptr<MediaLayer> media = std::make_unique<MediaLayer>();
    (void)media;
}

EnemyTree::EnemyTree() : old_base_(resource_base()) {
    static std::atomic<int> counter{0};
    // The process id plus a per-process counter gives each tree its own directory, e.g.
    // entity_test_tree_1234_0 and then entity_test_tree_1234_1 for the next tree in the same
    // process.
    base_ = std::string(VALDRENN_BUILD_DIR) + "/entity_test_tree_" + std::to_string(getpid()) + "_" +
            std::to_string(counter++);
    // Removes anything an earlier run left at this path before the directories are made.
    fs::remove_all(base_);
    fs::create_directories(base_ + "/client/assets/images/enemies");
    set_resource_base(base_);
    EnemySheetCache::instance().clear();
}

EnemyTree::~EnemyTree() {
    // The cache is emptied before the old base comes back so no sheet read from this tree outlives
    // it; the error_code form of remove_all keeps the destructor from throwing.
    EnemySheetCache::instance().clear();
    set_resource_base(old_base_);
    std::error_code ec;
    fs::remove_all(base_, ec);
}

SDL_Color strip_colour(int frame) {
    // Frame 0 gives (40, 200, 90) and frame 1 gives (70, 180, 90); frames 0 to 7 stay inside
    // 0-255, and later frames wrap in the Uint8 cast.
    return SDL_Color{static_cast<Uint8>(40 + frame * 30), static_cast<Uint8>(200 - frame * 20), 90, 255};
}

void EnemyTree::write_png(const std::string& relative_to_base, SDL_Surface* surface) {
    const fs::path path = fs::path(base_) / relative_to_base;
    fs::create_directories(path.parent_path());
    // Throws on failure, so a test stops instead of reading a sheet that was never written.
    if (IMG_SavePNG(surface, path.c_str()) != 0) throw std::runtime_error("cannot write " + path.string());
}

void EnemyTree::write_strip(const std::string& relative, int frames, int frame_w, int height, int extra) {
    // The sheet width is frames * frame_w + extra, e.g. 4 frames of 32 plus 8 extra columns gives
    // 136 pixels.
    SurfacePtr sheet = create_surface(frames * frame_w + extra, height);
    for (int i = 0; i < frames; ++i) fill_rect(sheet.get(), SDL_Rect{i * frame_w, 0, frame_w, height}, strip_colour(i));
    if (extra > 0) fill_rect(sheet.get(), SDL_Rect{frames * frame_w, 0, extra, height}, SDL_Color{255, 255, 255, 255});
    write_png("client/" + relative, sheet.get());
}

Json action(const std::string& sprite_path, int frame_count, double frame_duration) {
    return Json{{"sprite_path", sprite_path}, {"frame_count", frame_count}, {"frame_duration", frame_duration}};
}

Json enemy_record(const Json& id, const std::string& state, const Json& actions, double x, double y) {
    return Json{{"id", id},           {"name", "Slime"}, {"x", x},          {"y", y},
                {"state", state},     {"direction", "right"}, {"health", 10}, {"max_health", 10},
                {"actions", actions}, {"is_boss", false}, {"sprite_scale", 1.0}};
}

bool same_colour(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

SurfacePtr blank_surface(int w, int h) { return create_surface(w, h); }

}  // namespace vd::test
