#include "server/db/character_store.h"

#include <algorithm>
#include <ctime>

namespace vd {

namespace {

constexpr const char* COLUMNS =
    "id, account_id, name, gender, hair, hair_color, clothing_style, gear, stats, map_id, x, y, direction, level, xp, "
    "gold";

long long level_of(const Json& stats) { return std::max(1LL, integer_or(stats, "Level", 1)); }
long long gold_of(const Json& stats) { return std::max(0LL, integer_or(stats, "gold", 0)); }

Json parse_object(const std::string& text) {
    Json value = Json::parse(text, nullptr, false);
    return value.is_object() ? value : Json::object();
}

CharacterRow read_row(const Statement& st) {
    CharacterRow row;
    row.id = st.column_int(0);
    row.account_id = st.column_int(1);
    row.name = st.column_text(2);
    row.gender = st.column_text(3);
    if (!st.column_is_null(4)) row.hair = st.column_text(4);
    if (!st.column_is_null(5)) row.hair_color = st.column_text(5);
    row.clothing_style = st.column_text(6);
    row.gear = parse_object(st.column_text(7));
    row.stats = parse_object(st.column_text(8));
    row.map_id = st.column_int(9);
    row.x = st.column_double(10);
    row.y = st.column_double(11);
    row.direction = st.column_text(12);
    // The columns hold the truth about progress; the stats the client reads carry level and gold.
    row.stats["Level"] = st.column_int(13);
    row.xp = st.column_int(14);
    row.stats["gold"] = st.column_int(15);
    return row;
}

Json optional_text(const std::optional<std::string>& value) { return value ? Json(*value) : Json(nullptr); }

}  // namespace

Json CharacterRow::to_record() const {
    Json record = Json::object();
    record["id"] = id;
    record["name"] = name;
    record["appearance"] = {{"gender", gender}, {"hair", optional_text(hair)}, {"hair_color", optional_text(hair_color)}};
    record["gender"] = gender;
    record["hair_style"] = optional_text(hair);
    record["hair_color"] = optional_text(hair_color);
    record["clothing_style"] = clothing_style;
    record["gear"] = gear;
    record["stats"] = stats;
    record["x"] = x;
    record["y"] = y;
    record["map_id"] = map_id;
    record["direction"] = direction;
    return record;
}

std::vector<CharacterRow> CharacterStore::list_for_account(long long account_id) {
    auto st = db_.prepare(std::string("SELECT ") + COLUMNS + " FROM characters WHERE account_id = ?1 ORDER BY id");
    st.bind(1, account_id);
    std::vector<CharacterRow> rows;
    while (st.step()) rows.push_back(read_row(st));
    return rows;
}

std::optional<CharacterRow> CharacterStore::find(long long id) {
    auto st = db_.prepare(std::string("SELECT ") + COLUMNS + " FROM characters WHERE id = ?1");
    st.bind(1, id);
    if (!st.step()) return std::nullopt;
    return read_row(st);
}

long long CharacterStore::count_for_account(long long account_id) {
    auto st = db_.prepare("SELECT COUNT(*) FROM characters WHERE account_id = ?1");
    st.bind(1, account_id);
    return st.step() ? st.column_int(0) : 0;
}

bool CharacterStore::name_taken(const std::string& name) {
    auto st = db_.prepare("SELECT 1 FROM characters WHERE name = ?1");
    st.bind(1, name);
    return st.step();
}

std::optional<long long> CharacterStore::create(const CharacterRow& row) {
    Database::Transaction tx(db_);
    if (name_taken(row.name)) return std::nullopt;
    auto st = db_.prepare(
        "INSERT INTO characters (account_id, name, gender, hair, hair_color, clothing_style, gear, stats, "
        "map_id, x, y, direction, created_at, level, xp, gold) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)");
    st.bind(1, row.account_id).bind(2, row.name).bind(3, row.gender).bind(4, row.hair).bind(5, row.hair_color);
    st.bind(6, row.clothing_style).bind(7, row.gear.dump()).bind(8, row.stats.dump()).bind(9, row.map_id);
    st.bind(10, row.x).bind(11, row.y).bind(12, row.direction).bind(13, static_cast<long long>(std::time(nullptr)));
    st.bind(14, level_of(row.stats)).bind(15, row.xp).bind(16, gold_of(row.stats));
    try {
        st.run();
    } catch (const DbError& e) {
        if (e.unique_violation()) return std::nullopt;  // taken meanwhile by another server
        throw;
    }
    const long long id = db_.last_insert_id();
    tx.commit();
    return id;
}

bool CharacterStore::remove(long long id, long long account_id) {
    auto st = db_.prepare("DELETE FROM characters WHERE id = ?1 AND account_id = ?2");
    st.bind(1, id).bind(2, account_id);
    st.run();
    return db_.changes() > 0;
}

void CharacterStore::save_state(long long id, double x, double y, const std::string& direction, const Json& stats) {
    auto st = db_.prepare("UPDATE characters SET x = ?1, y = ?2, direction = ?3, stats = ?4 WHERE id = ?5");
    st.bind(1, x).bind(2, y).bind(3, direction).bind(4, stats.dump(-1, ' ', false, Json::error_handler_t::replace));
    st.bind(5, id);
    st.run();
}

void CharacterStore::save(const CharacterRow& row) {
    // One statement: a failure keeps the whole row as it was, never new stats with an old level, nor
    // a new map with the old position.
    auto st = db_.prepare(
        "UPDATE characters SET x = ?1, y = ?2, direction = ?3, stats = ?4, level = ?5, xp = ?6, gold = ?7, "
        "map_id = ?8 WHERE id = ?9");
    st.bind(1, row.x).bind(2, row.y).bind(3, row.direction);
    st.bind(4, row.stats.dump(-1, ' ', false, Json::error_handler_t::replace));
    st.bind(5, level_of(row.stats)).bind(6, row.xp).bind(7, gold_of(row.stats)).bind(8, row.map_id).bind(9, row.id);
    st.run();
}

}  // namespace vd
