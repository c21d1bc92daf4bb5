/*
 * Parses a .tmx file with pugixml into a TmxMap and reads any external .tsx tilesets along the
 * way. read_map checks the root and the map attributes, reads the tilesets and sorts them by
 * firstgid, then walks the layers recursively through groups. Tile objects need those tilesets to
 * take their size. Every problem ends in a TmxError through Source::fail, which carries the file
 * currently being read, so an error inside a .tsx names the .tsx. The attribute helpers turn
 * absent values into fallbacks but malformed ones into errors.
 */
#include "common/tmx_reader.h"

#include "common/tmx_data_decoder.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vd {

namespace fs = std::filesystem;

namespace {

// Largest tile layer accepted (cells); beyond this a size attribute is taken as damage.
constexpr long long MAX_LAYER_CELLS = 64LL * 1024 * 1024;

// Reading context of one file: its path (for messages) and folder (for relative paths).
struct Source {
    // The path as given; read_file opens it, and error messages show it.
    std::string file;
    // Relative image and tileset paths resolve against this folder.
    fs::path folder;

    // Never returns, so it can end any branch, including those of functions that must return a
    // value.
    [[noreturn]] void fail(const std::string& problem) const { throw TmxError(file, problem); }
};

std::string read_file(const Source& src) {
    std::error_code ec;
    // The error_code overloads do not throw; a status error makes exists report false, so an
    // unreadable path is reported as not found.
    if (!fs::exists(src.file, ec)) src.fail("file not found");
    if (fs::is_directory(src.file, ec)) src.fail("is a folder, not a file");
    std::ifstream in(src.file, std::ios::binary);
    if (!in) src.fail("cannot open the file");
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) src.fail("cannot read the file");
    return ss.str();
}

pugi::xml_document parse_file(const Source& src) {
    std::string text = read_file(src);
    pugi::xml_document doc;
    pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size());
    if (!result) {
        std::size_t offset = std::min<std::size_t>(static_cast<std::size_t>(std::max<std::ptrdiff_t>(result.offset, 0)), text.size());
        long line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n');
        src.fail("bad XML at line " + std::to_string(line) + ": " + result.description());
    }
    return doc;
}

std::string describe(const pugi::xml_node& node) {
    std::string what = node.name();
    // Gives error context such as "layer 'ground'": the tag, plus the name attribute when it is
    // not empty.
    if (const char* name = node.attribute("name").value(); *name) what += " '" + std::string(name) + "'";
    return what;
}

template <typename T>
bool parse_number(std::string_view text, T& out) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole trimmed text must be consumed: "12px", empty text, all-space text and out-of-range
    // values all fail.
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

// An integer attribute; `fallback` when absent, an error when present and not an integer.
long long int_attr(const Source& src, const pugi::xml_node& node, const char* name, long long fallback) {
    pugi::xml_attribute a = node.attribute(name);
    if (!a) return fallback;
    long long v = 0;
    if (!parse_number(a.value(), v))
        src.fail(describe(node) + ": attribute " + name + " is not an integer: '" + a.value() + "'");
    return v;
}

int size_attr(const Source& src, const pugi::xml_node& node, const char* name, long long fallback) {
    long long v = int_attr(src, node, name, fallback);
    // Caps sizes at one million. The int cast is then lossless, and products such as width times
    // height stay well inside long long.
    if (v < 0 || v > 1'000'000)
        src.fail(describe(node) + ": attribute " + name + " out of range: " + std::to_string(v));
    return static_cast<int>(v);
}

double real_attr(const Source& src, const pugi::xml_node& node, const char* name, double fallback) {
    pugi::xml_attribute a = node.attribute(name);
    if (!a) return fallback;
    double v = 0;
    if (!parse_number(a.value(), v))
        src.fail(describe(node) + ": attribute " + name + " is not a number: '" + a.value() + "'");
    return v;
}

// Only the exact text "0" hides an element; an absent value, "1" or any other text counts as
// visible.
bool visible_attr(const pugi::xml_node& node) { return std::string_view(node.attribute("visible").value()) != "0"; }

std::string resolve(const Source& src, const std::string& relative) {
    fs::path p(relative);
    if (p.is_absolute()) return p.lexically_normal().string();
    // lexically_normal folds "." and ".." segments without touching the disk.
    return (src.folder / p).lexically_normal().string();
}

TmxProperties read_properties(const Source& src, const pugi::xml_node& owner) {
    TmxProperties props;
    for (pugi::xml_node node : owner.child("properties").children("property")) {
        TmxProperty p;
        p.name = node.attribute("name").value();
        std::string type = node.attribute("type").value();
        p.type = type.empty() ? "string" : type;
        std::string text = node.attribute("value") ? node.attribute("value").value() : node.text().get();
        auto bad = [&](const char* kind) {
            src.fail("property '" + p.name + "' of type " + kind + " has the value '" + text + "'");
        };
        if (p.type == "bool") {
            // Accepts exactly "true"/"1" and "false"/"0"; anything else, including "True", is an
            // error.
            if (text == "true" || text == "1") p.value = true;
            else if (text == "false" || text == "0") p.value = false;
            else bad("bool");
        } else if (p.type == "int" || p.type == "object") {
            long long v = 0;
            if (!parse_number(text, v)) {
                // An object reference with no value reads as 0, but an empty int is still an
                // error.
                if (p.type == "object" && text.empty()) v = 0;
                else bad(p.type.c_str());
            }
            p.value = v;
        } else if (p.type == "float") {
            double v = 0;
            if (!parse_number(text, v)) bad("float");
            p.value = v;
        } else if (p.type == "class") {
            p.value = std::string();
        } else {
            // Every other type, known or not, keeps the raw text.
            p.value = text;
        }
        // Through set, a later property with the same name replaces an earlier one in place.
        props.set(std::move(p));
    }
    return props;
}

TmxImage read_image(const Source& src, const pugi::xml_node& node) {
    TmxImage img;
    img.source = node.attribute("source").value();
    if (img.source.empty()) src.fail("image without a source (embedded image data is not supported)");
    img.path = resolve(src, img.source);
    // Absent sizes become 0, and the derivation below then yields 0 columns and rows for that
    // image.
    img.width = size_attr(src, node, "width", 0);
    img.height = size_attr(src, node, "height", 0);
    img.transparent_color = node.attribute("trans").value();
    return img;
}

// Fills a tileset from a <tileset> element (of the .tmx, or the root of a .tsx).
void read_tileset_body(const Source& src, const pugi::xml_node& node, TmxTileset& ts) {
    ts.name = node.attribute("name").value();
    ts.tilewidth = size_attr(src, node, "tilewidth", 0);
    ts.tileheight = size_attr(src, node, "tileheight", 0);
    ts.spacing = size_attr(src, node, "spacing", 0);
    ts.margin = size_attr(src, node, "margin", 0);
    ts.properties = read_properties(src, node);
    // A single-image tileset has one <image> child. A collection tileset gives each <tile> its own
    // image instead, keyed by local id.
    if (pugi::xml_node image = node.child("image")) ts.image = read_image(src, image);
    for (pugi::xml_node tile : node.children("tile")) {
        int id = size_attr(src, tile, "id", 0);
        if (pugi::xml_node image = tile.child("image")) ts.tile_images[id] = read_image(src, image);
        TmxProperties props = read_properties(src, tile);
        if (!props.empty()) ts.tile_properties[id] = std::move(props);
    }
    // Collection path: tilecount defaults to the number of tile images and columns defaults to 0,
    // and no tile size is required.
    if (ts.image.empty()) {
        if (ts.tile_images.empty()) src.fail("tileset '" + ts.name + "' has no image");
        ts.tilecount = size_attr(src, node, "tilecount", static_cast<long long>(ts.tile_images.size()));
        ts.columns = size_attr(src, node, "columns", 0);
        return;
    }
    if (ts.tilewidth <= 0 || ts.tileheight <= 0) src.fail("tileset '" + ts.name + "' has no tile size");
    // Older files leave out columns and tilecount: derive them from the image size.
    const int step_x = ts.tilewidth + ts.spacing;
    const int step_y = ts.tileheight + ts.spacing;
    // Counts the tiles that fit as (image - 2*margin + spacing) / (tile + spacing). Example: a
    // 100-pixel image with 32-pixel tiles, spacing 2 and margin 1 gives (100 - 2 + 2) / 34 = 2
    // columns.
    const int derived_columns = ts.image.width > 0 ? (ts.image.width - 2 * ts.margin + ts.spacing) / step_x : 0;
    const int derived_rows = ts.image.height > 0 ? (ts.image.height - 2 * ts.margin + ts.spacing) / step_y : 0;
    // Explicit columns and tilecount attributes win over the derived values. Negative derivations,
    // such as a margin wider than the image, clamp to 0.
    ts.columns = size_attr(src, node, "columns", std::max(derived_columns, 0));
    ts.tilecount = size_attr(src, node, "tilecount", std::max(derived_columns * derived_rows, 0));
    // An image tileset must end up with at least one column, whether given or derived.
    if (ts.columns <= 0) src.fail("tileset '" + ts.name + "' has no columns");
}

TmxTileset read_tileset(const Source& map_src, const pugi::xml_node& node) {
    TmxTileset ts;
    long long firstgid = int_attr(map_src, node, "firstgid", -1);
    // The -1 fallback makes a missing firstgid fail too. The upper bound keeps firstgid below the
    // flag bits, so no valid firstgid carries a flag.
    if (firstgid < 1 || firstgid > static_cast<long long>(~TMX_FLAG_MASK))
        map_src.fail("tileset without a valid firstgid");
    ts.firstgid = static_cast<std::uint32_t>(firstgid);
    std::string external = node.attribute("source").value();
    if (external.empty()) {
        read_tileset_body(map_src, node, ts);
        return ts;
    }
    ts.source_file = resolve(map_src, external);
    // The .tsx gets its own Source, so its errors name the .tsx and its image paths resolve
    // against the .tsx folder rather than the map's.
    Source tsx{ts.source_file, fs::path(ts.source_file).parent_path()};
    pugi::xml_document doc = parse_file(tsx);
    pugi::xml_node root = doc.child("tileset");
    if (!root) tsx.fail("not a tileset file (no <tileset> element)");
    read_tileset_body(tsx, root, ts);
    return ts;
}

void read_tile_layer(const Source& src, const pugi::xml_node& node, const TmxMap& map, TmxLayer& layer) {
    layer.kind = TmxLayerKind::tile;
    // A layer without a size of its own falls back to the map size.
    layer.width = size_attr(src, node, "width", map.width);
    layer.height = size_attr(src, node, "height", map.height);
    const long long count = static_cast<long long>(layer.width) * layer.height;
    // Example: 10000 x 10000 = 100,000,000 cells exceeds the 67,108,864 limit, and the layer fails
    // before any cell is stored.
    if (count > MAX_LAYER_CELLS) src.fail("layer '" + layer.name + "' is too large");
    pugi::xml_node data = node.child("data");
    if (!data) src.fail("layer '" + layer.name + "' has no data");
    if (data.child("chunk")) src.fail("layer '" + layer.name + "': infinite maps are not supported");
    std::string encoding = data.attribute("encoding").value();
    std::string compression = data.attribute("compression").value();
    // Count and decoder errors arrive as std::exception and are rewrapped below with the file and
    // the layer name.
    try {
        if (encoding.empty()) {
            // Plain XML: one <tile gid="..."/> per cell.
            for (pugi::xml_node tile : data.children("tile")) {
                long long gid = int_attr(src, tile, "gid", 0);
                // A gid must fit in 32 bits, because the flags live in the top bits of the same
                // value.
                if (gid < 0 || gid > 0xFFFFFFFFLL) src.fail("layer '" + layer.name + "': bad tile gid");
                layer.cells.push_back(static_cast<std::uint32_t>(gid));
            }
            // A mismatch, such as 99 tile elements for a 10x10 layer, is an error.
            if (static_cast<long long>(layer.cells.size()) != count)
                throw std::runtime_error("layer data has " + std::to_string(layer.cells.size()) +
                                         " tiles, expected " + std::to_string(count));
        } else {
            layer.cells = TmxDataDecoder::decode(data.text().get(), encoding, compression,
                                                 static_cast<std::size_t>(count));
        }
    } catch (const TmxError&) {
        // Must come before the generic handler, so that an error already naming the file is not
        // wrapped a second time.
        throw;
    } catch (const std::exception& e) {
        src.fail("layer '" + layer.name + "': " + e.what());
    }
    // The hexagonal rotation flag means nothing on an orthogonal map.
    for (auto& c : layer.cells) c &= ~TMX_ROTATED_HEXAGONAL_120;
}

std::vector<std::pair<double, double>> read_points(const Source& src, const char* text) {
    std::vector<std::pair<double, double>> points;
    std::istringstream in(text);
    std::string pair;
    // Reads whitespace-separated "x,y" pairs: "0,0 32,0 32,16" gives three points, and an empty
    // attribute gives none.
    while (in >> pair) {
        auto comma = pair.find(',');
        double x = 0, y = 0;
        // Splits at the first comma only; a second comma leaves extra text in y, which
        // parse_number rejects.
        if (comma == std::string::npos || !parse_number(std::string_view(pair).substr(0, comma), x) ||
            !parse_number(std::string_view(pair).substr(comma + 1), y))
            src.fail("bad polygon point '" + pair + "'");
        points.emplace_back(x, y);
    }
    return points;
}

TmxObject read_object(const Source& src, const pugi::xml_node& node, const TmxMap& map) {
    TmxObject obj;
    obj.id = static_cast<int>(int_attr(src, node, "id", 0));
    obj.name = node.attribute("name").value();
    // A type attribute that is present wins over class, even when it is empty.
    obj.type = node.attribute("type") ? node.attribute("type").value() : node.attribute("class").value();
    obj.x = real_attr(src, node, "x", 0);
    obj.y = real_attr(src, node, "y", 0);
    obj.width = real_attr(src, node, "width", 0);
    obj.height = real_attr(src, node, "height", 0);
    obj.rotation = real_attr(src, node, "rotation", 0);
    obj.visible = visible_attr(node);
    obj.properties = read_properties(src, node);
    // Tests the shape children in this order, so the first match wins; with no match the object
    // stays a rectangle.
    if (node.child("ellipse")) obj.shape = TmxObjectShape::ellipse;
    else if (node.child("point")) obj.shape = TmxObjectShape::point;
    else if (node.child("text")) obj.shape = TmxObjectShape::text;
    else if (pugi::xml_node poly = node.child("polygon")) {
        obj.shape = TmxObjectShape::polygon;
        obj.points = read_points(src, poly.attribute("points").value());
    } else if (pugi::xml_node line = node.child("polyline")) {
        obj.shape = TmxObjectShape::polyline;
        obj.points = read_points(src, line.attribute("points").value());
    }
    long long raw = int_attr(src, node, "gid", 0);
    if (raw < 0 || raw > 0xFFFFFFFFLL) src.fail("object " + std::to_string(obj.id) + ": bad gid");
    obj.gid = TmxGid::from_raw(static_cast<std::uint32_t>(raw));
    // A gid overrides any shape child read above.
    if (obj.is_tile_object()) {
        obj.shape = TmxObjectShape::tile;
        // Without a size of its own, a tile object takes the size of its tile.
        if (auto source = map.tile_source(obj.gid.id)) {
            if (!node.attribute("width")) obj.width = source->rect.width;
            if (!node.attribute("height")) obj.height = source->rect.height;
        }
        // Tile objects are anchored at their bottom-left corner.
        obj.y -= obj.height;
    }
    return obj;
}

void read_layers(const Source& src, const pugi::xml_node& parent, bool parent_visible, TmxMap& map) {
    // Walks all children in document order, so layers inside groups keep their file position among
    // the top-level layers.
    for (pugi::xml_node node : parent.children()) {
        std::string_view tag = node.name();
        if (tag == "group") {
            // A group adds no layer of its own, and a hidden group hides everything nested in it
            // at any depth.
            read_layers(src, node, parent_visible && visible_attr(node), map);
            continue;
        }
        if (tag != "layer" && tag != "objectgroup" && tag != "imagelayer") continue;
        TmxLayer layer;
        layer.id = static_cast<int>(int_attr(src, node, "id", 0));
        layer.name = node.attribute("name").value();
        layer.visible = parent_visible && visible_attr(node);
        layer.opacity = real_attr(src, node, "opacity", 1.0);
        layer.properties = read_properties(src, node);
        if (tag == "layer") {
            read_tile_layer(src, node, map, layer);
        } else if (tag == "objectgroup") {
            layer.kind = TmxLayerKind::object;
            for (pugi::xml_node obj : node.children("object")) layer.objects.push_back(read_object(src, obj, map));
        } else {
            layer.kind = TmxLayerKind::image;
            // An image layer without an image, or with an empty source, keeps a default image
            // instead of failing the way read_image would.
            if (pugi::xml_node image = node.child("image"); image && *image.attribute("source").value())
                layer.image = read_image(src, image);
        }
        map.layers.push_back(std::move(layer));
    }
}

}  // namespace

TmxMap TmxReader::read_map(const std::string& path) {
    Source src{path, fs::path(path).parent_path()};
    pugi::xml_document doc = parse_file(src);
    pugi::xml_node root = doc.child("map");
    if (!root) src.fail("not a TMX map (no <map> element)");
    TmxMap map;
    map.path = path;
    map.orientation = root.attribute("orientation").as_string("orthogonal");
    if (map.orientation != "orthogonal") src.fail("unsupported orientation '" + map.orientation + "'");
    if (std::string_view(root.attribute("infinite").value()) == "1") src.fail("infinite maps are not supported");
    map.render_order = root.attribute("renderorder").as_string("right-down");
    // Checks presence first, because size_attr would otherwise default these four to 0 without an
    // error.
    if (!root.attribute("width") || !root.attribute("height") || !root.attribute("tilewidth") ||
        !root.attribute("tileheight"))
        src.fail("map without width, height, tilewidth or tileheight");
    map.width = size_attr(src, root, "width", 0);
    map.height = size_attr(src, root, "height", 0);
    map.tilewidth = size_attr(src, root, "tilewidth", 0);
    map.tileheight = size_attr(src, root, "tileheight", 0);
    map.background_color = root.attribute("backgroundcolor").value();
    map.properties = read_properties(src, root);
    // Reads the tilesets before the layers, because read_object looks up tile sizes through them.
    for (pugi::xml_node node : root.children("tileset")) map.tilesets.push_back(read_tileset(src, node));
    // Sorts into ascending firstgid for the scan in tileset_for; stable_sort keeps equal firstgids
    // in file order.
    std::stable_sort(map.tilesets.begin(), map.tilesets.end(),
                     [](const TmxTileset& a, const TmxTileset& b) { return a.firstgid < b.firstgid; });
    read_layers(src, root, true, map);
    return map;
}

}  // namespace vd
