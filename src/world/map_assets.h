#pragma once
// What is loaded from a map's files and never changes during a stay: the map, its tile images ready
// to draw, its collision, its backdrop and its portals. A stay on the map draws from them; the session
// keeps the assets of the last maps visited, so that going back through a portal loads nothing again.
#include <memory>
#include <string>
#include <vector>

#include "common/portal_link.h"
#include "common/tmx_map.h"
#include "gfx/surface.h"
#include "player/map_collision.h"

namespace vd {

class MapRenderer;

class MapAssets {
public:
    // Loads the map "maps/<map_filename>" and its backdrop "maps/<base>/<base>.png" (a transparent one,
    // with a printed line, when that cannot be read). A map that cannot be read throws TmxError.
    explicit MapAssets(const std::string& map_filename);
    ~MapAssets();
    MapAssets(const MapAssets&) = delete;
    MapAssets& operator=(const MapAssets&) = delete;

    static SurfacePtr load_backdrop(const std::string& map_filename);

    std::string map_filename;
    TmxMap map;
    std::unique_ptr<MapRenderer> renderer;
    MapCollision collision;
    SurfacePtr backdrop;
    std::vector<PortalLink> portals;
};

// The assets of the last few maps, the most recently used first.
class MapAssetCache {
public:
    static constexpr std::size_t KEEP = 3;

    // The map's assets: kept ones, or loaded now (throws as MapAssets does).
    std::shared_ptr<MapAssets> get(const std::string& map_filename);
    bool holds(const std::string& map_filename) const;
    void clear() { kept_.clear(); }

private:
    std::vector<std::shared_ptr<MapAssets>> kept_;
};

}  // namespace vd
