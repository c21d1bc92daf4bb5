// The TMX reader on any map text, with one external tileset beside it ("tiles.tsx"): the input is the
// map's text, then a NUL byte, then the tileset's text. A map is either read or refused with TmxError;
// a map that was read answers every question a renderer and the collision code ask of it.
#include "common/tmx_map.h"
#include "support/fuzz_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path& work_folder() {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "vd_fuzz_tmx_XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        return fs::path(pattern);
    }();
    return folder;
}

void write_file(const fs::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void use_map(const vd::TmxMap& map) {
    (void)map.pixel_width();
    (void)map.pixel_height();
    for (std::uint32_t raw : map.used_tiles()) {
        auto src = map.tile_source(raw);
        if (src && !src->tileset) std::abort();
    }
    for (const vd::TmxLayer* layer : map.visible_tile_layers()) {
        if (static_cast<long long>(layer->cells.size()) != static_cast<long long>(layer->width) * layer->height)
            std::abort();
        if (layer->cells.size() > 4096) continue;  // big grids cost time, not coverage
        for (int row = -1; row <= layer->height; ++row)
            for (int col = -1; col <= layer->width; ++col) (void)map.tileset_for(layer->gid_at(col, row));
    }
    for (const vd::TmxObject* obj : map.all_objects()) (void)obj;
    (void)map.find_layer("collision");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto nul = input.find('\0');
    const std::string_view map_text = input.substr(0, nul);
    const std::string_view tsx_text = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);
    const fs::path map_path = work_folder() / "map.tmx";
    write_file(map_path, map_text);
    write_file(work_folder() / "tiles.tsx", tsx_text);
    try {
        use_map(vd::TmxMap::load(map_path.string()));
    } catch (const vd::TmxError&) {
        // A refused map is a fine outcome; anything else escaping the reader is a fault.
    }
    return 0;
}
