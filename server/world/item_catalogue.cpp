/*
 * Builds the item catalogue from a JSON document. Each entry with a non-empty item_id becomes an
 * ItemDef keyed by that id, with its display fields gathered into seed_data under defaults. The
 * starting items are then read and checked against the kinds already loaded. load opens and parses
 * a file and passes the document to from_json, and find is the lookup by id.
 */
#include "server/world/item_catalogue.h"

#include "common/peer_text.h"

#include <fstream>
#include <stdexcept>

namespace vd {

ItemCatalogue ItemCatalogue::load(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open item catalogue " + path);
    // Parsing with exceptions turned off returns a discarded value on bad JSON, which the next
    // line turns into a runtime_error.
    Json doc = Json::parse(in, nullptr, false);
    if (doc.is_discarded()) throw std::runtime_error("item catalogue " + path + " is not valid JSON");
    return from_json(doc);
}

ItemCatalogue ItemCatalogue::from_json(const Json& doc) {
    ItemCatalogue cat;
    for (const Json& entry : array_or_empty(doc, "items")) {
        auto id = get_string(entry, "item_id");
        if (!id || id->empty()) continue;
        ItemDef def;
        def.item_id = *id;
        def.item_type = string_or(entry, "item_type", "material");
        def.stackable = bool_or(entry, "stackable", false);
        def.max_durability = get_number(entry, "max_durability");
        Json& seed = def.seed_data;
        seed["name"] = string_or(entry, "name", *id);
        seed["description"] = string_or(entry, "description", "");
        seed["grade"] = string_or(entry, "grade", "Common");
        seed["stats"] = object_or_empty(entry, "stats");
        seed["requirements"] = object_or_empty(entry, "requirements");
        seed["value"] = number_json(number_or(entry, "value", 0));
        if (auto icon = get_string(entry, "image_path")) seed["image_path"] = *icon;
        // A repeated item_id replaces the earlier definition.
        cat.items_[def.item_id] = std::move(def);
    }
    for (const Json& entry : array_or_empty(doc, "starting_items")) {
        auto id = get_string(entry, "item_id");
        // This check depends on every kind having been loaded by the first loop. An entry with no
        // item_id throws with "?" as its name.
        if (!id || !cat.find(*id)) throw std::runtime_error("starting item not in the catalogue: " + id.value_or("?"));
        cat.starting_.push_back({*id, static_cast<int>(integer_or(entry, "quantity", 1)), bool_or(entry, "equip", false)});
    }
    return cat;
}

const ItemDef* ItemCatalogue::find(const std::string& item_id) const {
    auto it = items_.find(item_id);
    return it == items_.end() ? nullptr : &it->second;
}

}  // namespace vd
