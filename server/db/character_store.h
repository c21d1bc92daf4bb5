#pragma once
// Characters: look, worn art, stats, map and position. Names are unique across the server.
#include "common/json_util.h"
#include "server/db/database.h"

#include <optional>
#include <string>
#include <vector>

namespace vd {

struct CharacterRow {
    long long id = 0;
    long long account_id = 0;
    std::string name;
    std::string gender = "Male";
    std::optional<std::string> hair;
    std::optional<std::string> hair_color;
    std::string clothing_style = "Clothing1";
    Json gear = Json::object();
    Json stats = Json::object();
    long long map_id = 100001;
    double x = 0;
    double y = 0;
    std::string direction = "right";
    // Experience gathered towards the next level. The level and the gold are the stats "Level"
    // and "gold"; all three have columns of their own in the database.
    long long xp = 0;

    // The character as the client reads it: appearance nested and flat, gear, stats, position.
    Json to_record() const;
};

class CharacterStore {
public:
    explicit CharacterStore(Database& db) : db_(db) {}

    std::vector<CharacterRow> list_for_account(long long account_id);
    std::optional<CharacterRow> find(long long id);
    long long count_for_account(long long account_id);
    // Names compare without regard to letter case.
    bool name_taken(const std::string& name);
    // Inserts the row (its id is ignored) and returns the new id, or nothing when the name is taken.
    std::optional<long long> create(const CharacterRow& row);
    // Deletes the character when it belongs to the account; its inventory goes with it.
    bool remove(long long id, long long account_id);
    void save_state(long long id, double x, double y, const std::string& direction, const Json& stats);
    // Map, position, facing, stats, level, experience and gold of the row (level and gold from its stats).
    void save(const CharacterRow& row);

    Database& db() { return db_; }

private:
    Database& db_;
};

}  // namespace vd
