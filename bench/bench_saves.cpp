// Saves of play through the writer thread: character saves a second on SQLite and, when the
// benchmark runs inside scripts/cluster (VALDRENN_PG_URI set), on its PostgreSQL server.
//   scripts/cluster --servers 0 -- build/valdrenn-bench --filter saves --runs 3
// "one_by_one": each save queued alone, as characters leaving one after another are; "periodic":
// the periodic save of 500 characters at once. Both count rows written a second, from the first
// queued save until the writer has committed the last.
#include "bench_registry.h"

#include "server/db/account_store.h"
#include "server/db/character_store.h"
#include "server/db/save_writer.h"

#include <cstdlib>
#include <filesystem>
#include <random>

namespace {

constexpr int CHARACTERS = 500;

std::vector<vd::CharacterRow> make_characters(vd::Database& db, const std::string& tag) {
    vd::Database::Transaction tx(db);
    const long long account =
        *vd::AccountStore(db).create(vd::NewAccount{"B", "S", "saves" + tag, "saves" + tag + "@bench.local", "h"});
    std::vector<vd::CharacterRow> rows;
    for (int i = 0; i < CHARACTERS; ++i) {
        vd::CharacterRow row;
        row.account_id = account;
        row.name = "s" + tag + "_" + std::to_string(i);
        row.stats = vd::Json{{"Level", 3}, {"HP", 90}, {"MAX_HP", 130}, {"gold", 12}, {"STR", 14}, {"DEF", 6}};
        row.id = *vd::CharacterStore(db).create(row);
        rows.push_back(row);
    }
    tx.commit();
    return rows;
}

// Rows a second for `rounds` rounds of saving every character, each save alone or all at once.
double saves_per_second(const std::string& where, bool one_by_one, int rounds) {
    vd::Database db(where);
    const std::string tag = std::to_string(std::random_device{}() % 1000000);
    auto rows = make_characters(db, tag);
    vd::SaveWriter writer(where, "bench");
    const double t0 = vd::bench::now_ms();
    for (int r = 0; r < rounds; ++r) {
        for (auto& row : rows) row.x += 1;
        if (one_by_one) {
            for (const auto& row : rows) writer.save_characters({row});
        } else {
            writer.save_characters(rows);
        }
    }
    writer.drain(600);
    const double ms = vd::bench::now_ms() - t0;
    return rounds * CHARACTERS / (ms / 1000.0);
}

}  // namespace

VD_BENCH(saves) {
    std::vector<vd::bench::Figure> out;
    const auto dir = std::filesystem::temp_directory_path() / ("valdrenn_saves_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    const std::string sqlite = (dir / "bench.db").string();
    out.push_back({"saves_sqlite_one_by_one", saves_per_second(sqlite, true, 4), "rows/s"});
    out.push_back({"saves_sqlite_periodic", saves_per_second(sqlite, false, 10), "rows/s"});
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    if (const char* pg = std::getenv("VALDRENN_PG_URI"); pg && *pg) {
        out.push_back({"saves_postgresql_one_by_one", saves_per_second(pg, true, 4), "rows/s"});
        out.push_back({"saves_postgresql_periodic", saves_per_second(pg, false, 10), "rows/s"});
    }
    return out;
}
