/*
 * Generates malformed and hostile server lines for reliability tests, starting from well-formed
 * sample messages of the login screens and of play. lines_for turns each sample into many
 * variants, one fault kind at a time: dropped fields, values of the wrong type, inflated arrays,
 * invalid UTF-8, deep nesting, terminal-control and path texts, and an over-long line. Each
 * variant is tagged with the sample's action and its fault. envelope_lines adds lines whose action
 * or top-level shape is itself wrong. The record helpers build the nested character, enemy and
 * item objects the samples share, and collect_paths and collect_arrays walk a sample to find where
 * to break it.
 */
#include "reliability/hostile_catalogue.h"

#include <algorithm>
#include <functional>

namespace vd::test {

// Gives the readable label of each fault for test messages. The trailing "?" covers values outside
// the enumerators, since the switch has no default.
const char* fault_name(Fault fault) {
    switch (fault) {
        case Fault::well_formed: return "well formed";
        case Fault::missing_fields: return "missing fields";
        case Fault::wrong_types: return "wrong JSON types";
        case Fault::huge_arrays: return "huge arrays";
        case Fault::unknown_action: return "unknown action";
        case Fault::invalid_utf8: return "invalid UTF-8";
        case Fault::overlong_line: return "over-long line";
        case Fault::deep_nesting: return "deep nesting";
        case Fault::terminal_text: return "terminal text";
        case Fault::hostile_paths: return "hostile paths";
    }
    return "?";
}

namespace {

// Gives one complete character object with appearance, gear, stats and position; the screen and
// play samples reuse it with different ids and names.
Json character_record(const Json& id, const std::string& name) {
    return Json{{"id", id},
                {"name", name},
                {"appearance", {{"gender", "Female"}, {"hair", "Medium 01 - Page"}, {"hair_color", nullptr}}},
                {"gear", {{"feet", "Boots"}, {"pants", "Pants"}, {"armor", "Shirt"}}},
                {"stats", {{"Level", 3}, {"HP", 80}, {"SPD", 1.0}, {"JMP", 8.0}, {"ATT_SPD", 1.2}}},
                {"x", 1200},
                {"y", 895},
                {"map_id", 100001}};
}

Json enemy_record(const Json& id) {
    return Json{{"id", id},       {"name", "Slime"},      {"x", 1300},           {"y", 990},
                {"state", "idle"}, {"health", 30},        {"max_health", 30},    {"direction", "left"},
                {"sprite_path", "assets/enemies/slime.png"}};
}

// Gives one full inventory item whose seed_data nests its own stats and requirements, so the walks
// below reach three levels deep.
Json item_record(const Json& id, int slot) {
    return Json{{"id", id},
                {"item_id", 3},
                {"item_type", "sword"},
                {"slot_position", slot},
                {"quantity", 1},
                {"is_equipped", false},
                {"current_durability", 40},
                {"max_durability", 50},
                {"seed_data",
                 {{"name", "Rusty Sword"},
                  {"description", "Old."},
                  {"grade", "Rare"},
                  {"stats", {{"ATT", 5}, {"attack_range", 120}}},
                  {"requirements", {{"Level", 1}}},
                  {"value", 12},
                  {"image_path", "client/assets/images/items/sword.png"}}}};
}

// Gives a character record plus a direction, the shape the play messages give for other players.
Json remote_player(const Json& id) {
    Json p = character_record(id, "Other");
    p["direction"] = "right";
    return p;
}

// Paths to every value inside a message (objects and the first element of arrays), deepest last.
void collect_paths(const Json& value, Json::json_pointer here, std::vector<Json::json_pointer>& out) {
    // Only an array's first element is walked, so the path list follows one element's shape, not
    // the array's length. Parents come before children: {"a":[{"b":1},{"b":2}]} gives /a, /a/0,
    // /a/0/b.
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            Json::json_pointer child = here / it.key();
            out.push_back(child);
            collect_paths(it.value(), child, out);
        }
    } else if (value.is_array() && !value.empty()) {
        Json::json_pointer child = here / 0;
        out.push_back(child);
        collect_paths(value[0], child, out);
    }
}

// Records the path of every array met on the same walk, including the root when it is an array.
// For the enemy_update sample this gives just /data.
void collect_arrays(const Json& value, Json::json_pointer here, std::vector<Json::json_pointer>& out) {
    if (value.is_array()) out.push_back(here);
    if (value.is_object())
        for (auto it = value.begin(); it != value.end(); ++it) collect_arrays(it.value(), here / it.key(), out);
    else if (value.is_array() && !value.empty())
        collect_arrays(value[0], here / 0, out);
}

std::string dump(const Json& value) { return value.dump(); }

// Gives an empty string when the sample has no action key.
std::string action_of(const Json& sample) { return sample.value("action", std::string()); }

// At most `wanted` copies of `element`, fewer when the line would pass the receiver's line limit:
// a huge array is meant to reach the handler, not to be dropped as an over-long line.
std::size_t fitting(std::size_t wanted, const Json& element) {
    // Each element costs its dump plus one comma. Example: a 100-byte element with wanted 100000
    // gives min(100000, 921600 / 101) = 9124 copies.
    constexpr std::size_t LINE_BUDGET = 900 * 1024;
    return std::min(wanted, LINE_BUDGET / (element.dump().size() + 1));
}

}  // namespace

// Gives nine values that cover every JSON type, plus a negative number and a very large double, so
// any field receives at least one value of another type.
std::vector<Json> HostileCatalogue::wrong_values() {
    return {nullptr, true, 0, -1, 1e300, "x", Json::array(), Json::object(), Json::array({nullptr, "y"})};
}

std::vector<Json> HostileCatalogue::screen_messages() {
    return {
        Json{{"action", "character_list"},
             {"characters", Json::array({character_record(1, "Ayla"), character_record(2, "Borin")})},
             {"user", {{"id", 7}}}},
        Json{{"action", "login_failed"}, {"reason", "Wrong password"}},
        Json{{"action", "signup_ok"}},
        Json{{"action", "signup_failed"}, {"reason", "Username taken"}},
        Json{{"action", "name_valid"}, {"ok", true}, {"reason", "fine"}},
        Json{{"action", "character_created"}, {"character", character_record(3, "Cara")}},
        Json{{"action", "delete_character_ok"}},
        Json{{"action", "enter_game_ok"},
             {"player_data", {{"x", 1210}, {"y", 890}, {"map_id", 100001}}},
             {"enemies", Json::array({enemy_record("e1")})}},
    };
}

std::vector<Json> HostileCatalogue::play_messages() {
    return {
        Json{{"action", "map_snapshot"}, {"players", Json::array({remote_player(5), remote_player(6)})}},
        Json{{"action", "player_spawn"}, {"player", remote_player(8)}},
        Json{{"action", "player_update"}, {"player", remote_player(5)}},
        Json{{"action", "player_despawn"}, {"char_id", 6}},
        Json{{"action", "enemy_spawn"}, {"data", enemy_record("e9")}},
        Json{{"action", "enemy_update"}, {"data", Json::array({Json{{"id", "e9"}, {"x", 1320}, {"health", 20}}})}},
        Json{{"action", "enemy_death"}, {"data", {{"id", "e9"}}}},
        Json{{"action", "attack_ok"}, {"data", {{"enemy_id", "e9"}, {"damage", 12}}}},
        Json{{"action", "player_damaged"}, {"data", {{"damage", 3}, {"enemy_name", "Slime"}}}},
        Json{{"action", "item_dropped_from_enemy"}, {"data", {{"item", item_record(31, 4)}, {"enemy_name", "Slime"}}}},
        Json{{"action", "inventory_full"}, {"data", {{"message", "Bag is full"}}}},
        Json{{"action", "character_update"}, {"character", {{"id", 42}, {"stats", {{"Level", 4}, {"HP", 90}}}}}},
        Json{{"action", "server_debug_hitbox"},
             {"data",
              {{"attack_rect", {1200, 895, 100, 128}},
               {"enemy_rect", {1300, 990, 32, 32}},
               {"player_pos", {1200, 895}},
               {"client_pos", {1201, 895}},
               {"player_dir", "right"},
               {"client_dir", "right"},
               {"timestamp", 1765870000.5}}}},
        Json{{"action", "inventory_data"},
             {"data",
              {{"items", Json::array({item_record(31, 4), item_record("i32", 5)})},
               {"equipped", {{"weapon_slot", 31}, {"helmet_slot", nullptr}, {"ring1_slot", "i32"}}}}}},
        Json{{"action", "item_moved"}, {"data", Json::object()}},
        Json{{"action", "item_equipped"}, {"data", Json::object()}},
        Json{{"action", "item_unequipped"}, {"data", Json::object()}},
        Json{{"action", "item_dropped"}, {"data", Json::object()}},
        Json{{"action", "item_added"}, {"data", Json::object()}},
        Json{{"action", "item_moved"}, {"status", "error"}, {"message", "Slot is taken"}},
    };
}

std::vector<HostileLine> HostileCatalogue::lines_for(const std::vector<Json>& samples, std::size_t huge) {
    std::vector<HostileLine> out;
    for (const Json& sample : samples) {
        const std::string action = action_of(sample);
        // Each variant is tagged with this sample's action, even when the bytes no longer contain
        // it.
        auto add = [&](Fault f, std::string bytes) { out.push_back({action, f, std::move(bytes)}); };
        add(Fault::well_formed, dump(sample));

        // Missing fields: everything but the action, then each field (at any depth) left out in turn.
        add(Fault::missing_fields, dump(Json{{"action", action}}));
        std::vector<Json::json_pointer> paths;
        collect_paths(sample, Json::json_pointer(), paths);
        for (const auto& path : paths) {
            // The action is kept intact so each variant still reaches the handler the sample is
            // meant for.
            if (path.to_string() == "/action") continue;
            Json broken = sample;
            Json& parent = broken[path.parent_pointer()];
            // An array parent always loses its first element, because every collected path ends at
            // index 0.
            if (parent.is_object()) parent.erase(path.back());
            else if (parent.is_array()) parent.erase(parent.begin());
            add(Fault::missing_fields, dump(broken));
        }

        // Wrong types: every value at every depth replaced by each value of another type.
        for (const auto& path : paths) {
            if (path.to_string() == "/action") continue;
            for (const Json& wrong : wrong_values()) {
                Json broken = sample;
                // Each path replaces the value in place on a fresh copy of the sample, so exactly
                // one value is wrong per line.
                broken[path] = wrong;
                add(Fault::wrong_types, dump(broken));
            }
        }
        for (const Json& wrong : wrong_values()) {
            Json broken = sample;
            // Adds a status key to the sample, or overwrites an existing one, with each wrong
            // value.
            broken["status"] = wrong;
            add(Fault::wrong_types, dump(broken));
        }

        // Huge arrays: each array grown to `huge` copies of its first element, and a huge array
        // in place of each object.
        std::vector<Json::json_pointer> arrays;
        collect_arrays(sample, Json::json_pointer(), arrays);
        for (const auto& path : arrays) {
            Json broken = sample;
            // An empty array is filled with copies of 1, because it has no element to repeat.
            Json element = broken[path].empty() ? Json(1) : broken[path][0];
            broken[path] = Json::array();
            for (std::size_t i = 0; i < fitting(huge, element); ++i) broken[path].push_back(element);
            add(Fault::huge_arrays, dump(broken));
        }
        // Each of these top-level keys, when present, is replaced by the integers 0 to huge-1.
        // This loop does not call fitting, so its length is always exactly huge.
        for (const char* key : {"data", "player", "character", "characters", "players"}) {
            if (!sample.contains(key)) continue;
            Json broken = sample;
            broken[key] = Json::array();
            for (std::size_t i = 0; i < huge; ++i) broken[key].push_back(i);
            add(Fault::huge_arrays, dump(broken));
        }

        // Invalid UTF-8 inside the text of the message: a stray continuation byte, a cut sequence,
        // an over-long encoding, and an escaped lone surrogate.
        std::string text = dump(sample);
        const auto quote = text.find("\":\"");
        // Bytes go right after the first string value's opening quote, or before the last
        // character when no such quote exists. Example: {"action":"x"} finds the quote at index 8,
        // so the bytes go at 11, just before x.
        const std::size_t at = quote == std::string::npos ? text.size() - 1 : quote + 3;
        for (const char* bad : {"\x80", "\xe2\x82", "\xc0\xaf", "\xff\xfe", "\\ud800"}) {
            std::string broken = text;
            broken.insert(at, bad);
            add(Fault::invalid_utf8, broken);
        }

        // Deep nesting: arrays, then objects, nested 150,000 levels where the message's data goes.
        for (const auto& [open, close] : {std::pair<std::string, std::string>{"[", "]"}, {"{\"k\":", "}"}}) {
            std::string deep;
            for (int i = 0; i < 150000; ++i) deep += open;
            deep += "0";
            for (int i = 0; i < 150000; ++i) deep += close;
            std::string broken = dump(Json{{"action", action}, {"data", nullptr}});
            // rfind picks the data value: in insertion order and in sorted key order alike, data
            // comes after action in the dump. The array form is about 300,000 bytes; the object
            // form is longer.
            broken.replace(broken.rfind("null"), 4, deep);
            add(Fault::deep_nesting, broken);
        }

        // Texts that would drive a terminal or break a printed line, and texts that are paths out of
        // the client's folder, in every string of the message.
        const std::pair<Fault, std::vector<std::string>> texts[] = {
            {Fault::terminal_text, {"\x1b]0;owned\x07\x1b[2J\r\nFake line\n", "\xc2\x9b" "31mred\xc2\x9c\t"}},
            {Fault::hostile_paths, {"../../../../../../etc/passwd", "/etc/passwd"}},
        };
        for (const auto& [fault, replacements] : texts) {
            for (const std::string& replacement : replacements) {
                Json broken = sample;
                // Only paths from collect_paths are touched, so strings in later array elements
                // keep their values.
                for (const auto& path : paths)
                    if (path.to_string() != "/action" && broken[path].is_string()) broken[path] = replacement;
                add(fault, dump(broken));
            }
        }

        // An over-long line: the message padded past the receiver's line limit.
        Json padded = sample;
        // The padding is 2^21 = 2,097,152 characters.
        padded["padding"] = std::string(std::size_t(1) << 21, 'a');
        add(Fault::overlong_line, dump(padded));
    }
    return out;
}

// The action tag stays empty because none of these lines has a usable action. They cover a wrong
// action value or type, a wrong top-level type, unterminated JSON, and leading NUL bytes.
std::vector<HostileLine> HostileCatalogue::envelope_lines() {
    return {
        {"", Fault::unknown_action, R"({"action":"no_such_action","data":{"x":1}})"},
        {"", Fault::unknown_action, R"({"action":"","data":[]})"},
        {"", Fault::unknown_action, R"({"action":17})"},
        {"", Fault::unknown_action, R"({"action":null,"status":"error"})"},
        {"", Fault::unknown_action, R"({"action":["login_failed"]})"},
        {"", Fault::unknown_action, R"({})"},
        {"", Fault::unknown_action, R"({"data":{"id":1}})"},
        {"", Fault::unknown_action, R"([{"action":"character_list"}])"},
        {"", Fault::unknown_action, R"("character_list")"},
        {"", Fault::unknown_action, R"(17)"},
        {"", Fault::unknown_action, R"(null)"},
        {"", Fault::unknown_action, R"({"action":"character_list")"},
        {"", Fault::unknown_action, std::string(R"({"action":"x","data":)") + std::string(5000, '[')},
        {"", Fault::unknown_action, std::string("\0\0\0{\"action\":\"x\"}", 17)},
    };
}

}  // namespace vd::test
