/*
 * Builds a standing character picture from layered sprite sheets. layer_paths turns appearance and
 * gear fields into sheet paths, direction_row maps the facing to a sheet row, and draw_preview
 * centres each layer's frame on one point. _frame cuts the first column of that row, scales it and
 * caches the result, keeping a null for a path refused as lying outside the client folder.
 */
#include "ui/character_preview.h"

#include "common/print_line.h"
#include "core/resource_path.h"
#include "entities/entity_id.h"
#include "gfx/image.h"
#include "gfx/raster.h"
#include "ui/floor_div.h"

#include <cmath>

namespace vd {
namespace {

const std::string CHARACTERS = "client/assets/images/Characters/";

// A text field of an object: the fallback when absent or not a string.
std::string text_or(const Json& obj, const char* key, const std::string& fallback) {
    return string_or(obj, key, fallback);
}

}  // namespace

CharacterPreview::CharacterPreview(int window_width, int window_height, double scale)
    : window_w_(window_width), window_h_(window_height), scale_(scale) {}

SDL_Point CharacterPreview::default_centre() const {
    // On a 1280×720 window this gives (640, 553), because 720 / 1.3 ≈ 553.8 is floored.
    return {floor_div(window_w_, 2), static_cast<int>(std::floor(window_h_ / 1.3))};
}

int CharacterPreview::direction_row(const std::string& direction) {
    if (direction == "back") return 0;
    if (direction == "left") return 1;
    if (direction == "front") return 2;
    if (direction == "right") return 3;
    return 2;
}

// Body, feet, legs, torso and head are always drawn, with default clothing when gear lacks a
// string. Helm, accessory, hair and weapon are added only when named. The list order is the
// drawing order, so hair covers the head and the weapon is drawn last.
std::vector<std::string> CharacterPreview::layer_paths(const Json& appearance, const Json& gear) {
    const std::string gender = text_or(appearance, "gender", "Male");
    std::vector<std::string> paths;
    paths.push_back(CHARACTERS + "Body/" + gender + "/Idle.png");
    paths.push_back(CHARACTERS + "Clothing/" + gender + "/Feet/" + text_or(gear, "feet", "Shoes 01 - Shoes") + "/Idle.png");
    paths.push_back(CHARACTERS + "Clothing/" + gender + "/Legs/" + text_or(gear, "pants", "Pants 03 - Pants") + "/Idle.png");
    paths.push_back(CHARACTERS + "Clothing/" + gender + "/Torso/" + text_or(gear, "armor", "Shirt 04 - T-shirt") +
                    "/Idle.png");
    paths.push_back(CHARACTERS + "Head/" + gender + "/Idle.png");
    auto optional_layer = [&](const Json& from, const char* key, const std::string& folder) {
        const std::string name = text_or(from, key, "");
        if (!name.empty()) paths.push_back(CHARACTERS + folder + name + "/Idle.png");
    };
    optional_layer(gear, "helm", "Equipment/Helm/");
    optional_layer(gear, "accessory", "Equipment/Accessory/");
    optional_layer(appearance, "hair", "Hair/");
    optional_layer(gear, "weapon", "Equipment/Weapon/");
    return paths;
}

void CharacterPreview::draw_preview(SDL_Surface* target, const std::optional<Json>& appearance,
                                    const std::optional<Json>& gear, std::optional<SDL_Point> centre) {
    if (!target) return;
    // Anything other than an object becomes an empty object, so the lookups below fall back to
    // their defaults.
    const Json look = appearance && appearance->is_object() ? *appearance : Json::object();
    const Json worn = gear && gear->is_object() ? *gear : Json::object();
    const SDL_Point c = centre.value_or(default_centre());
    const int row = direction_row(text_or(look, "direction", "front"));
    for (const std::string& path : layer_paths(look, worn)) {
        const SDL_Surface* frame = _frame(path, row);
        if (!frame) continue;
        // Each frame is centred on c, so layers of different sizes line up at their middles.
        blit(frame, target, c.x - floor_div(frame->w, 2), c.y - floor_div(frame->h, 2));
    }
}

const SDL_Surface* CharacterPreview::_frame(const std::string& sheet_path, int row) {
    // The column is always 0, and the scale is part of the key too.
    const auto key = std::make_tuple(sheet_path, SHEET_COLUMNS, SHEET_ROWS, row, 0, scale_);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second.get();
    // The names in the path come from the server: the sheet must lie inside the client folder, as
    // every other picture the server names. A refusal is remembered, so it prints once.
    const std::string under_client = sheet_path.substr(std::string("client/").size());
    if (!confine_to_client(under_client, get_resource_path("client"))) {
        print_line("[CharacterPreview] Refused sheet path outside the client folder: " + printable(sheet_path));
        cache_.emplace(key, nullptr);
        return nullptr;
    }
    const std::string full = get_resource_path(sheet_path);
    std::string error;
    SurfacePtr sheet = load_image(full, &error);
    if (!sheet) {
        print_line("[CharacterPreview] Failed to load: " + printable(full) + " - " + printable(error));
        // A failed load is not cached, so the sheet is tried again on the next draw.
        return nullptr;
    }
    // The frame size comes from splitting the sheet into a 3×4 grid: a 144×256 sheet gives 48×64
    // frames, and a scale of 4 makes them 192×256.
    const int fw = sheet->w / SHEET_COLUMNS;
    const int fh = sheet->h / SHEET_ROWS;
    SurfacePtr cut;
    if (fw > 0 && fh > 0) {
        cut = create_surface(fw, fh);
        if (cut) {
            // With blending off, the copy keeps the sheet's alpha as it is instead of blending
            // onto the blank surface; blending is turned back on so the frame blends when drawn.
            SDL_SetSurfaceBlendMode(cut.get(), SDL_BLENDMODE_NONE);
            SDL_Surface* s = sheet.get();
            SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
            SDL_Rect area{0, row * fh, fw, fh};
            if (SDL_BlitSurface(s, &area, cut.get(), nullptr) != 0) cut.reset();
            else SDL_SetSurfaceBlendMode(cut.get(), SDL_BLENDMODE_BLEND);
        }
    }
    // If cutting failed, the whole sheet is scaled instead.
    const SDL_Surface* source = cut ? cut.get() : sheet.get();
    SurfacePtr scaled = smooth_scale(source, static_cast<int>(fw * scale_), static_cast<int>(fh * scale_));
    if (!scaled) return nullptr;
    const SDL_Surface* out = scaled.get();
    // The cache owns the scaled surface, so the returned pointer stays valid for the preview's
    // life.
    cache_.emplace(key, std::move(scaled));
    return out;
}

}  // namespace vd
