/*
 * Keeps the character's bag and worn gear as the server last reported them, and sends a fresh
 * get_inventory after every successful change reply. Layout is rebuilt only when the screen size
 * changes. Bag slots come from InventoryLayout, and gear regions are found by key colours in a
 * scaled mask image. Mouse events become move, equip, unequip, drop or use requests; draw layers
 * the background, gear, title and gold, items, the dragged icon and the details box. handle_event
 * does nothing until draw or resize has set bg_rect, and dragging_slot ties a press to its later
 * release.
 */
#include "ingame/inventory_window.h"

#include "common/peer_text.h"
#include "common/print_line.h"
#include "core/resource_path.h"
#include "gfx/image.h"
#include "gfx/raster.h"
#include "ingame/gear_mask.h"
#include "network/game_client.h"

#include <algorithm>
#include <cctype>

namespace vd {
namespace {

constexpr SDL_Color WHITE{255, 255, 255, 255};
constexpr SDL_Color BLACK{0, 0, 0, 255};
constexpr SDL_Color GREY{100, 100, 100, 255};
constexpr SDL_Color GOLD{212, 175, 55, 255};
constexpr SDL_Color GREEN{0, 255, 0, 255};
constexpr SDL_Color REQUIREMENT{255, 200, 100, 255};
// Used both as inner padding and as the corner radius of the details box.
constexpr int BOX_PAD = 8;
constexpr int BOX_ICON = 40;

// Half of v rounded down, also for negative v.
int half_floor(int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

// SDL's test is half-open: a point on the right or bottom edge lies outside.
bool contains(const SDL_Rect& r, SDL_Point p) { return SDL_PointInRect(&p, &r) == SDL_TRUE; }

// Turns a rectangle stored relative to the background's corner into screen coordinates.
SDL_Rect moved(SDL_Rect r, const SDL_Rect& by) {
    r.x += by.x;
    r.y += by.y;
    return r;
}

// An id as the equipped map holds it: null, 0 and "" mean nothing is worn there.
Json normalised_id(const Json& v) {
    // Examples: "" and 0 become null, and so do booleans, arrays and objects; "abc" and 7 are
    // kept.
    if (v.is_string() && !v.get<std::string>().empty()) return v;
    if (v.is_number() && v.get<double>() != 0) return v;
    return nullptr;
}

bool is_ring(const std::string& type) { return type == "ring" || type == "ring1" || type == "ring2"; }

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

void draw_centred(SDL_Surface* dst, const SDL_Surface* src, const SDL_Rect& area) {
    if (!src) return;
    const SDL_Point at = InventoryWindow::centred_in(area, src->w, src->h);
    blit(src, dst, at.x, at.y);
}

// Returns null after printing a line, so callers check before use.
SurfacePtr load_layout_image(const char* relative) {
    const std::string path = get_asset_path(relative);
    std::string error;
    SurfacePtr image = load_image(path, &error);
    if (!image) print_line("[!] Failed to load image: " + printable(path) + " (" + printable(error) + ")");
    return image;
}

}  // namespace

// The order matters: regions[i] from the mask search belongs to entry i, and gear_at and the pad
// targets search in this order. Shield has no server slot and accepts nothing, so it is never
// drawn and never equipped. Both ring entries take all three ring types.
const std::vector<InventoryWindow::Gear>& InventoryWindow::gear_table() {
    static const std::vector<Gear> table{
        {"Ring Left", {0, 128, 255, 255}, "ring1_slot", {"ring", "ring1", "ring2"}},
        {"Ring Right", {255, 128, 255, 255}, "ring2_slot", {"ring", "ring1", "ring2"}},
        {"Legs", {0, 128, 128, 255}, "legs_slot", {"legs"}},
        {"Shield", {0, 0, 255, 255}, nullptr, {}},
        {"Weapon", {0, 255, 0, 255}, "weapon_slot", {"weapon"}},
        {"Armor", {255, 0, 0, 255}, "chest_slot", {"chest"}},
        {"Helmet", {255, 255, 0, 255}, "helmet_slot", {"helmet"}},
        {"Necklace", {255, 128, 0, 255}, "amulet_slot", {"amulet"}},
    };
    return table;
}

const std::map<std::string, std::string>& InventoryWindow::gear_to_server_slot() {
    // Built once from the table entries that have a server slot, plus a Gloves entry.
    static const std::map<std::string, std::string> slots = [] {
        std::map<std::string, std::string> m;
        for (const Gear& g : gear_table()) {
            if (g.server_slot) m[g.name] = g.server_slot;
        }
        m["Gloves"] = "gloves_slot";
        return m;
    }();
    return slots;
}

// Every key of equipped_slots and of the server's equipped object that is read; boots_slot and
// gloves_slot have no gear table entry, so they are tracked but never drawn.
const std::array<const char*, 9>& InventoryWindow::equipped_keys() {
    static const std::array<const char*, 9> keys{"weapon_slot", "helmet_slot", "chest_slot",
                                                 "legs_slot",   "boots_slot",  "gloves_slot",
                                                 "ring1_slot",  "ring2_slot",  "amulet_slot"};
    return keys;
}

// The text cache renders through this object's own per-size font cache.
InventoryWindow::InventoryWindow(Font font, GameClient& network_client, std::function<void()> update_player_weapon)
    : font_(std::move(font)), client_(network_client), update_player_weapon_(std::move(update_player_weapon)),
      placeholder_(InventoryItem::placeholder_icon()),
      text_cache_(TEXT_CACHE_BYTES,
                  [this](int size, const std::string& text, SDL_Color color) { return this->font(size).render(text, color); }) {
    equipped_slots = Json::object();
    // Every key starts as null, so value() lookups and the drawing code see "nothing worn" before
    // the first reply.
    for (const char* key : equipped_keys()) equipped_slots[key] = nullptr;
    background_image_ = load_layout_image(BACKGROUND_IMAGE);
    mask_image_ = load_layout_image(MASK_IMAGE);
    // Only the background has a fallback; without the mask there are simply no gear regions.
    if (!background_image_) {
        // Without its picture the window still works: a plain dark panel of the usual size.
        background_image_ = create_surface(2000, 1000);
        if (background_image_) fill_rect(background_image_.get(), {0, 0, 2000, 1000}, SDL_Color{40, 40, 40, 255});
    }
}

// ---- model ----

void InventoryWindow::toggle() {
    is_open = !is_open;
    // Each opening refetches, so the window shows the server's current state rather than whatever
    // it showed last.
    if (is_open) request_inventory();
}

void InventoryWindow::request_inventory() {
    Json msg = Json::object();
    msg["action"] = "get_inventory";
    msg["data"] = Json::object();
    client_.send_json(msg);
}

// The refetch after each change reply is what updates the window; the change itself is never
// applied locally. The weapon callback runs after new data and after equip or unequip. Unknown
// actions are ignored.
void InventoryWindow::handle_response(const std::string& action, const Json& data) {
    if (action == "inventory_data") {
        handle_inventory_data(data);
        if (update_player_weapon_) update_player_weapon_();
    } else if (action == "item_moved") {
        print_line("[Inventory] Item moved successfully");
        request_inventory();
    } else if (action == "item_equipped" || action == "item_unequipped") {
        print_line(action == "item_equipped" ? "[Inventory] Item equipped successfully"
                                             : "[Inventory] Item unequipped successfully");
        request_inventory();
        if (update_player_weapon_) update_player_weapon_();
    } else if (action == "item_dropped") {
        print_line("[Inventory] Item dropped successfully");
        request_inventory();
    } else if (action == "item_added") {
        print_line("[Inventory] Item added successfully");
        request_inventory();
    }
}

void InventoryWindow::handle_inventory_data(const Json& data) {
    // The bag is rebuilt from scratch. Records without a slot position are left out, and when two
    // records share a position the later one wins. Icons come through cached_icon, so refreshes
    // reuse loaded surfaces.
    std::map<long long, InventoryItem> bag;
    const InventoryItem::IconLoader loader = [this](const std::string& path) { return cached_icon(path); };
    for (const Json& record : array_or_empty(data, "items")) {
        InventoryItem item(record, loader);
        if (item.slot_position) bag.insert_or_assign(*item.slot_position, std::move(item));
    }
    items = std::move(bag);

    const Json equipped = object_or_empty(data, "equipped");
    for (const char* key : equipped_keys()) {
        const Json* v = find_field(equipped, key);
        // A key missing from the reply clears that slot.
        equipped_slots[key] = v ? normalised_id(*v) : Json(nullptr);
    }
    print_line("[Inventory] Loaded " + std::to_string(items.size()) + " items");
}

std::optional<Json> InventoryWindow::equipped_weapon_data() const {
    // The weapon counts only if its id matches an item in the bag map; otherwise there is no
    // weapon data.
    const InventoryItem* weapon = worn_item(equipped_slots.value("weapon_slot", Json(nullptr)));
    if (!weapon) return std::nullopt;
    Json seed = Json::object();
    seed["name"] = weapon->name;
    seed["subtype"] = weapon->item_type ? Json(*weapon->item_type) : Json(nullptr);
    seed["stats"] = weapon->stats;
    Json out = Json::object();
    out["item_id"] = weapon->item_id;
    out["seed_data"] = std::move(seed);
    return out;
}

Json InventoryWindow::worn_equipment() const {
    Json worn = Json::object();
    for (const char* key : equipped_keys()) {
        // Slots whose id matches no bag item are left out of the result.
        const InventoryItem* item = worn_item(equipped_slots.value(key, Json(nullptr)));
        if (!item) continue;
        Json entry = Json::object();
        entry["name"] = item->name;
        entry["bonuses"] = item->stats;
        worn[key] = std::move(entry);
    }
    return worn;
}

const InventoryItem* InventoryWindow::item_in(long long slot) const {
    auto it = items.find(slot);
    return it == items.end() ? nullptr : &it->second;
}

// Linear search over the bag comparing Json ids; a null id is never looked up.
const InventoryItem* InventoryWindow::worn_item(const Json& item_id) const {
    if (item_id.is_null()) return nullptr;
    for (const auto& [slot, item] : items) {
        if (item.id == item_id) return &item;
    }
    return nullptr;
}

// Failed loads return the placeholder without being cached, so the same path is tried again on the
// next refresh.
SharedSurface InventoryWindow::cached_icon(const std::string& image_path) {
    auto it = icon_cache_.find(image_path);
    if (it != icon_cache_.end()) return it->second;
    SurfacePtr icon = InventoryItem::open_icon(image_path);
    if (!icon) return placeholder_;
    SharedSurface shared = share(std::move(icon));
    icon_cache_.emplace(image_path, shared);
    return shared;
}

// Keyed by source surface, width and height. The stored source pointer keeps that surface alive,
// so its address cannot be reused by another surface while the entry exists. Sizes of 0 or less
// give null.
SharedSurface InventoryWindow::scaled(const SharedSurface& icon, int w, int h) {
    if (!icon || w <= 0 || h <= 0) return nullptr;
    const auto key = std::make_tuple(static_cast<const SDL_Surface*>(icon.get()), w, h);
    auto it = scaled_cache_.find(key);
    if (it != scaled_cache_.end()) return it->second.second;
    SharedSurface result = share(smooth_scale(icon.get(), w, h));
    scaled_cache_.emplace(key, std::make_pair(icon, result));
    return result;
}

// Fonts are created on first use per size and kept for the window's lifetime.
const Font& InventoryWindow::font(int size) {
    auto it = fonts_.find(size);
    if (it == fonts_.end()) it = fonts_.emplace(size, Font::default_font(size)).first;
    return it->second;
}

const SDL_Surface* InventoryWindow::text(int size, const std::string& content, SDL_Color color) {
    return text_cache_.get(size, content, color);
}

void InventoryWindow::draw_text(SDL_Surface* screen, int size, const std::string& content, SDL_Color color, int x,
                                int y) {
    if (const SDL_Surface* rendered = text(size, content, color)) blit(rendered, screen, x, y);
}

// ---- layout ----

void InventoryWindow::resize(const SDL_Surface* screen) {
    if (screen) resize(screen->w, screen->h);
}

void InventoryWindow::resize(int screen_w, int screen_h) {
    // Only a size change rebuilds the layout; bg_rect is copied every call anyway.
    if (!layout_ || layout_->screen_w != screen_w || layout_->screen_h != screen_h) {
        InventoryLayout layout(screen_w, screen_h, background_image_ ? background_image_->w : 1,
                               background_image_ ? background_image_->h : 1);
        background = smooth_scale(background_image_.get(), layout.scaled_w, layout.scaled_h);
        gear_slots.clear();
        if (mask_image_) {
            // The mask is scaled to the same size as the background so its regions line up with
            // the drawn picture. A key colour that is not found leaves that gear out of
            // gear_slots.
            SurfacePtr mask = smooth_scale(mask_image_.get(), layout.scaled_w, layout.scaled_h);
            std::vector<SDL_Color> keys;
            for (const Gear& g : gear_table()) keys.push_back(g.key_color);
            const auto regions = GearMask::find_regions(mask.get(), keys);
            for (std::size_t i = 0; i < regions.size(); ++i) {
                if (regions[i]) gear_slots[gear_table()[i].name] = *regions[i];
            }
        }
        slots = layout.slots;
        // Scaled icons depend on slot sizes, so they are dropped with the old layout.
        scaled_cache_.clear();
        layout_ = layout;
    }
    bg_rect = layout_->bg_rect;
}

// ---- input ----

std::optional<std::string> InventoryWindow::gear_at(SDL_Point p) const {
    // The first gear region in table order that contains the point wins.
    if (!bg_rect) return std::nullopt;
    for (const Gear& g : gear_table()) {
        auto it = gear_slots.find(g.name);
        if (it != gear_slots.end() && contains(moved(it->second, *bg_rect), p)) return std::string(g.name);
    }
    return std::nullopt;
}

std::optional<int> InventoryWindow::slot_at(SDL_Point p) const {
    if (!bg_rect) return std::nullopt;
    // The lowest slot index containing the point wins.
    for (int i = 0; i < InventoryLayout::SLOT_COUNT; ++i) {
        if (contains(moved(slots[i], *bg_rect), p)) return i;
    }
    return std::nullopt;
}

SDL_Point InventoryWindow::current_pointer() {
    SDL_Point p{0, 0};
    SDL_GetMouseState(&p.x, &p.y);
    return p;
}

void InventoryWindow::handle_event(const SDL_Event& event) {
    // A second click of a double-click on a potion uses it instead of starting a drag. A left
    // button-up counts only while a drag is running.
    if (!is_open || !bg_rect) return;
    if (event.type == SDL_MOUSEBUTTONDOWN) {
        const SDL_Point p{event.button.x, event.button.y};
        if (event.button.button == SDL_BUTTON_LEFT && event.button.clicks >= 2 && _use_at(p)) return;
        if (event.button.button == SDL_BUTTON_LEFT) _left_press(p);
        if (event.button.button == SDL_BUTTON_RIGHT) _right_press(p);
    } else if (event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT && dragging_slot) {
        _left_release(SDL_Point{event.button.x, event.button.y});
    }
}

bool InventoryWindow::_use_at(SDL_Point p) {
    const std::optional<int> slot = slot_at(p);
    const InventoryItem* item = slot ? item_in(*slot) : nullptr;
    // Only items of type "potion" are used, and only when a use callback is set. Any drag is ended
    // first.
    if (!item || item->item_type != "potion" || !use_item_) return false;
    _end_drag();
    use_item_(*item);
    return true;
}

void InventoryWindow::_left_press(SDL_Point p) {
    // A press on a gear region unequips what is worn there and starts no drag; an empty region
    // does nothing.
    if (std::optional<std::string> gear = gear_at(p)) {
        auto key = gear_to_server_slot().find(*gear);
        if (key == gear_to_server_slot().end()) return;
        const Json id = equipped_slots.value(key->second, Json(nullptr));
        if (id.is_null()) return;
        _unequip(id);
        print_line("[Inventory] Unequipping " + *gear);
        return;
    }
    std::optional<int> slot = slot_at(p);
    if (!slot) return;
    const InventoryItem* item = item_in(*slot);
    if (!item) return;
    const SDL_Rect& r = slots[*slot];
    // An item without an icon is dragged as a grey square.
    dragging_item = scaled(item->image ? item->image : placeholder_, r.w * 4 / 5, r.h * 4 / 5);
    dragging_slot = *slot;
    drag_offset = SDL_Point{bg_rect->x + r.x - p.x, bg_rect->y + r.y - p.y};
}

void InventoryWindow::_left_release(SDL_Point p) {
    // Read before _end_drag clears it. Releasing over gear equips; over another bag slot moves;
    // over the same slot does nothing; anywhere else drops the item.
    const long long from = *dragging_slot;
    if (std::optional<std::string> gear = gear_at(p)) {
        _gear_drop(*gear);
    } else if (std::optional<int> slot = slot_at(p)) {
        if (*slot != from) _move(from, *slot);
    } else {
        _drop(from);
    }
    _end_drag();
}

// Toggles by the item's own is_equipped flag; right-clicking a gear region does nothing.
void InventoryWindow::_right_press(SDL_Point p) {
    std::optional<int> slot = slot_at(p);
    if (!slot) return;
    const InventoryItem* item = item_in(*slot);
    if (!item) return;
    if (item->is_equipped) {
        _unequip(item->id);
    } else {
        _equip(item->id);
    }
}

void InventoryWindow::_gear_drop(const std::string& gear_name) {
    const InventoryItem* item = item_in(*dragging_slot);
    if (!item) return;
    const std::string type = item->item_type.value_or("");
    // The request names only the item, never a ring slot; the region a ring lands on only decides
    // that something is sent.
    if (is_ring(type) && (gear_name == "Ring Left" || gear_name == "Ring Right")) {
        _equip(item->id);
        return;
    }
    const auto& table = gear_table();
    auto gear = std::find_if(table.begin(), table.end(), [&](const Gear& g) { return gear_name == g.name; });
    // An item without a type becomes "", which no accepts list holds.
    const bool fits = gear != table.end() && std::find(gear->accepts.begin(), gear->accepts.end(), type) != gear->accepts.end();
    if (fits) {
        const std::string name = item->name;
        _equip(item->id);
        print_line("[Inventory] Equipping " + printable(name) + " to " + gear_name);
    } else {
        print_line("[Inventory] Cannot equip " + (item->item_type ? printable(type) : std::string("unknown")) + " to " + gear_name);
    }
}

void InventoryWindow::_end_drag() {
    dragging_item.reset();
    dragging_slot.reset();
}

// ---- requests ----

void InventoryWindow::send_request(const char* action, const Json& item_id) {
    Json data = Json::object();
    data["inventory_item_id"] = item_id;
    Json msg = Json::object();
    msg["action"] = action;
    msg["data"] = std::move(data);
    client_.send_json(msg);
}

void InventoryWindow::_equip(const Json& item_id) {
    send_request("equip_item", item_id);
    print_line("[Inventory] Equipping item " + to_display(item_id));
}

void InventoryWindow::_unequip(const Json& item_id) {
    send_request("unequip_item", item_id);
    print_line("[Inventory] Unequipping item " + to_display(item_id));
}

void InventoryWindow::_move(long long from_slot, long long to_slot) {
    const InventoryItem* item = item_in(from_slot);
    if (!item) return;
    Json data = Json::object();
    data["inventory_item_id"] = item->id;
    // The target is a bag slot index from 0 to 59.
    data["new_slot_position"] = to_slot;
    Json msg = Json::object();
    msg["action"] = "move_item";
    msg["data"] = std::move(data);
    client_.send_json(msg);
    print_line("[Inventory] Moving item " + printable(item->name) + " from slot " + std::to_string(from_slot) + " to " +
               std::to_string(to_slot));
}

void InventoryWindow::_drop(long long slot) {
    const InventoryItem* item = item_in(slot);
    if (!item) return;
    send_request("drop_item", item->id);
    print_line("[Inventory] Dropping item " + printable(item->name));
}

// ---- drawing ----

SDL_Color InventoryWindow::_get_grade_color(const std::string& grade) {
    // Unknown grades, including the default "Common", are white.
    if (grade == "Uncommon") return {100, 255, 100, 255};
    if (grade == "Rare") return {100, 150, 255, 255};
    if (grade == "Epic") return {200, 100, 255, 255};
    if (grade == "Legendary") return {255, 150, 50, 255};
    return WHITE;
}

void InventoryWindow::draw(SDL_Surface* screen, const Json& player_stats, SDL_Point pointer) {
    if (!is_open || !screen) return;
    // resize runs first on every frame, so bg_rect and the slots match this screen before anything
    // is drawn.
    resize(screen);
    if (background) blit(background.get(), screen, bg_rect->x, bg_rect->y);
    _draw_gear(screen);
    _draw_title_and_gold(screen, player_stats);
    _draw_items(screen, pointer);
    _draw_details(screen, pointer);
}

void InventoryWindow::_draw_gear(SDL_Surface* screen) {
    for (const Gear& g : gear_table()) {
        // Shield and any entry without a region are skipped.
        if (!g.server_slot) continue;
        auto region = gear_slots.find(g.name);
        if (region == gear_slots.end()) continue;
        const SDL_Rect area = moved(region->second, *bg_rect);
        const Json id = equipped_slots.value(g.server_slot, Json(nullptr));
        if (!id.is_null()) {
            const InventoryItem* item = worn_item(id);
            // A worn item that is missing from the bag or has no icon leaves the region empty,
            // without the label.
            if (item && item->image) {
                SharedSurface icon = scaled(item->image, area.w * 7 / 10, area.h * 7 / 10);
                draw_centred(screen, icon.get(), area);
            }
            continue;
        }
        // An empty region shows the first three characters of the gear name, for example "Rin" for
        // "Ring Left".
        draw_centred(screen, text(18, std::string(g.name).substr(0, 3), GREY), area);
    }
}

void InventoryWindow::_draw_title_and_gold(SDL_Surface* screen, const Json& player_stats) {
    if (!player_stats.is_object()) return;
    // The lines start at background pixel (1600, 600), scaled.
    int x = bg_rect->x + layout_->scale_x(1600);
    int y = bg_rect->y + layout_->scale_y(600);
    const std::pair<const char*, int> lines[] = {{"title", 35}, {"gold", 28}};
    for (const auto& [key, size] : lines) {
        const Json* value = nullptr;
        // Keys match without regard to case, and the last match wins. A missing key is skipped
        // without moving down, so gold then takes title's place.
        for (const auto& [k, v] : player_stats.items()) {
            if (lower(k) == key) value = &v;
        }
        if (!value) continue;
        std::string label = key;
        label[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
        const std::string line = label + ": " + to_display(*value);
        // A black copy 2 pixels down and right serves as a shadow.
        draw_text(screen, size, line, BLACK, x + 2, y + 2);
        draw_text(screen, size, line, GOLD, x, y);
        y += layout_->scale_y(50);
    }
}

void InventoryWindow::_draw_items(SDL_Surface* screen, SDL_Point pointer) {
    for (int i = 0; i < InventoryLayout::SLOT_COUNT; ++i) {
        // The dragged item is left out of its slot and drawn at the pointer instead.
        if (dragging_slot && *dragging_slot == i) continue;
        const InventoryItem* item = item_in(i);
        // Items without an icon are not drawn in the bag, though hovering them still shows
        // details.
        if (!item || !item->image) continue;
        const SDL_Rect area = moved(slots[i], *bg_rect);
        SharedSurface icon = scaled(item->image, area.w * 4 / 5, area.h * 4 / 5);
        draw_centred(screen, icon.get(), area);
        if (item->quantity > 1) {
            const std::string count = std::to_string(item->quantity);
            draw_text(screen, 20, count, BLACK, area.x + area.w - 22, area.y + area.h - 22);
            draw_text(screen, 20, count, WHITE, area.x + area.w - 20, area.y + area.h - 20);
        }
        if (item->is_equipped) draw_text(screen, 18, "E", GREEN, area.x + 5, area.y + 5);
    }
    if (dragging_slot && dragging_item) {
        blit(dragging_item.get(), screen, pointer.x + drag_offset.x, pointer.y + drag_offset.y);
    }
}

namespace {

// The first `count` characters of a UTF-8 text, with "…" when anything was cut.
std::string first_characters(const std::string& text, std::size_t count) {
    // Counts characters by skipping UTF-8 continuation bytes. Example: "héllo" with count 2 steps
    // past "h", then past both bytes of "é", so i is 3 and the result is "hé…". A text of exactly
    // count characters is returned whole.
    std::size_t i = 0;
    for (std::size_t n = 0; n < count; ++n) {
        if (i >= text.size()) return text;
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
    return i >= text.size() ? text : text.substr(0, i) + "\u2026";
}

// An item's lines as the box shows them: the count and the length of each bounded.
std::vector<std::string> bounded_detail_lines(std::vector<std::string> lines) {
    constexpr std::size_t most = InventoryWindow::MAX_DETAIL_LINES;
    // hidden counts the cut lines plus the one the summary replaces, so the box holds exactly
    // `most` lines. `most` must be at least 1.
    if (lines.size() > most) {
        const std::size_t hidden = lines.size() - (most - 1);
        lines.resize(most - 1);
        lines.push_back("\u2026and " + std::to_string(hidden) + " more");
    }
    for (std::string& line : lines) line = first_characters(line, InventoryWindow::MAX_DETAIL_CHARS);
    return lines;
}

}  // namespace

// A picture larger than its area starts before it: width 12 in a 10-pixel area starts at 5 - 6 =
// -1.
SDL_Point InventoryWindow::centred_in(const SDL_Rect& area, int w, int h) {
    // The floor of each half: a 5-pixel picture in a 10-pixel area starts 3 pixels in (5 - 2).
    return {area.x + half_floor(area.w) - half_floor(w), area.y + half_floor(area.h) - half_floor(h)};
}

InventoryWindow::DetailsBox InventoryWindow::layout_details(const InventoryItem& item, SDL_Point pointer,
                                                            int screen_w, int screen_h, const Font& font) {
    DetailsBox box;
    box.lines = bounded_detail_lines(item.detail_lines());
    box.has_icon = item.image != nullptr;
    box.line_height = font.height();
    int widest = 0;
    for (std::size_t i = 0; i < box.lines.size(); ++i) {
        const std::string& line = box.lines[i];
        widest = std::max(widest, font.size(line).first);
        // The first line, the name, takes the grade colour. Lines with "Requirements:" or a
        // two-space indent take the requirement colour.
        if (i == 0) {
            box.colors.push_back(_get_grade_color(item.grade));
        } else if (line.find("Requirements:") != std::string::npos || line.starts_with("  ")) {
            box.colors.push_back(REQUIREMENT);
        } else {
            box.colors.push_back(WHITE);
        }
    }
    const int icon = box.has_icon ? BOX_ICON : 0;
    // The width uses the widest line capped at MAX_DETAILS_WIDTH, plus the icon and padding.
    box.rect.w = std::min(widest, MAX_DETAILS_WIDTH) + icon + 3 * BOX_PAD + 5;
    box.rect.h = (box.line_height + 2) * static_cast<int>(box.lines.size()) + 2 * BOX_PAD;
    box.rect.x = pointer.x + 20;
    box.rect.y = pointer.y + 20;
    // The box opens 20 pixels below and right of the pointer and flips to the other side when it
    // would pass the screen edge. Example: pointer x 1800 and width 300 on a 1920 screen give 1820
    // + 300 > 1920, so x becomes 1480.
    if (box.rect.x + box.rect.w > screen_w) box.rect.x = pointer.x - 20 - box.rect.w;
    if (box.rect.y + box.rect.h > screen_h) box.rect.y = pointer.y - 20 - box.rect.h;
    return box;
}

void InventoryWindow::_draw_details(SDL_Surface* screen, SDL_Point pointer) {
    std::optional<int> slot;
    // Details are shown only for bag slots, never for gear regions.
    for (int i = 0; i < InventoryLayout::SLOT_COUNT && !slot; ++i) {
        if (contains(moved(slots[i], *bg_rect), pointer)) slot = i;
    }
    if (!slot) return;
    const InventoryItem* item = item_in(*slot);
    if (!item) return;
    // Measured with the size 22 font that draw_text uses below, so the box fits the drawn text.
    const DetailsBox box = layout_details(*item, pointer, screen->w, screen->h, font(22));

    // The rounded panel is rebuilt only when the box size changes, and reused otherwise.
    if (!details_layer_ || details_layer_->w != box.rect.w || details_layer_->h != box.rect.h) {
        details_layer_ = create_surface(box.rect.w, box.rect.h);
        if (!details_layer_) return;
        const SDL_Rect whole{0, 0, box.rect.w, box.rect.h};
        fill_rounded_rect(details_layer_.get(), whole, SDL_Color{30, 30, 30, 240}, BOX_PAD);
        draw_rect(details_layer_.get(), whole, SDL_Color{200, 200, 200, 255}, 2, BOX_PAD);
    }
    blit(details_layer_.get(), screen, box.rect.x, box.rect.y);

    int text_x = box.rect.x + BOX_PAD;
    const int top = box.rect.y + BOX_PAD;
    if (box.has_icon) {
        SharedSurface icon = scaled(item->image, BOX_ICON, BOX_ICON);
        if (icon) blit(icon.get(), screen, text_x, top);
        text_x += BOX_ICON + 5;
    }
    for (std::size_t i = 0; i < box.lines.size(); ++i) {
        // Lines are line_height + 2 apart, matching the height computed in layout_details.
        draw_text(screen, 22, box.lines[i], box.colors[i], text_x, top + static_cast<int>(i) * (box.line_height + 2));
    }
}

}  // namespace vd
