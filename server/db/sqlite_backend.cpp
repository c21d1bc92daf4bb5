#include "server/db/sqlite_backend.h"

#include "server/db/database.h"
#include "server/db/sqlite_statement.h"

#include <iterator>
#include <memory>

namespace vd {

namespace {

// Migration i brings the schema from version i to version i + 1 (pg_backend.cpp has the same steps).
const char* const MIGRATIONS[] = {
    R"sql(
    CREATE TABLE accounts (
        id            INTEGER PRIMARY KEY,
        first_name    TEXT NOT NULL,
        last_name     TEXT NOT NULL,
        username      TEXT NOT NULL UNIQUE COLLATE NOCASE,
        email         TEXT NOT NULL UNIQUE COLLATE NOCASE,
        password_hash TEXT NOT NULL,
        created_at    INTEGER NOT NULL
    );
    CREATE TABLE characters (
        id             INTEGER PRIMARY KEY,
        account_id     INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
        name           TEXT NOT NULL UNIQUE COLLATE NOCASE,
        gender         TEXT NOT NULL,
        hair           TEXT,
        hair_color     TEXT,
        clothing_style TEXT NOT NULL,
        gear           TEXT NOT NULL,
        stats          TEXT NOT NULL,
        map_id         INTEGER NOT NULL,
        x              REAL NOT NULL,
        y              REAL NOT NULL,
        direction      TEXT NOT NULL DEFAULT 'right',
        created_at     INTEGER NOT NULL
    );
    CREATE INDEX characters_by_account ON characters(account_id);
    CREATE TABLE inventory_items (
        id                 INTEGER PRIMARY KEY,
        character_id       INTEGER NOT NULL REFERENCES characters(id) ON DELETE CASCADE,
        item_id            TEXT NOT NULL,
        slot_position      INTEGER NOT NULL,
        quantity           INTEGER NOT NULL DEFAULT 1,
        current_durability REAL,
        max_durability     REAL,
        UNIQUE (character_id, slot_position)
    );
    CREATE TABLE equipment (
        character_id      INTEGER NOT NULL REFERENCES characters(id) ON DELETE CASCADE,
        slot              TEXT NOT NULL,
        inventory_item_id INTEGER NOT NULL UNIQUE REFERENCES inventory_items(id) ON DELETE CASCADE,
        PRIMARY KEY (character_id, slot)
    );
    )sql",
    // Level, experience and gold get columns of their own. Existing characters keep the level and
    // gold their stats held; a stats text that is not valid JSON, or a value that is not a number,
    // leaves the defaults.
    R"sql(
    ALTER TABLE characters ADD COLUMN level INTEGER NOT NULL DEFAULT 1;
    ALTER TABLE characters ADD COLUMN xp INTEGER NOT NULL DEFAULT 0;
    ALTER TABLE characters ADD COLUMN gold INTEGER NOT NULL DEFAULT 0;
    UPDATE characters SET
        level = CASE WHEN json_valid(stats) THEN
                    CASE WHEN json_type(stats, '$.Level') IN ('integer', 'real')
                         THEN max(1, min(1000, CAST(json_extract(stats, '$.Level') AS INTEGER))) ELSE 1 END
                ELSE 1 END,
        gold = CASE WHEN json_valid(stats) THEN
                   CASE WHEN json_type(stats, '$.gold') IN ('integer', 'real')
                        THEN max(0, min(1000000000, CAST(json_extract(stats, '$.gold') AS INTEGER))) ELSE 0 END
               ELSE 0 END;
    )sql",
    // Shared state of several servers on one database: which server holds a character in its world
    // (until expires_at, in seconds of the Unix clock), and the failed logins of each user name.
    R"sql(
    CREATE TABLE character_leases (
        character_id INTEGER PRIMARY KEY REFERENCES characters(id) ON DELETE CASCADE,
        owner        TEXT NOT NULL,
        expires_at   REAL NOT NULL
    );
    CREATE TABLE login_failures (
        username  TEXT NOT NULL COLLATE NOCASE,
        failed_at REAL NOT NULL
    );
    CREATE INDEX login_failures_by_name ON login_failures(username);
    CREATE TABLE login_lockouts (
        username     TEXT PRIMARY KEY COLLATE NOCASE,
        locked_until REAL NOT NULL
    );
    )sql",
};

}  // namespace

SqliteBackend::SqliteBackend(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        std::string reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw DbError("cannot open database " + path + ": " + reason);
    }
    sqlite3_busy_timeout(db_, 5000);
    _exec("PRAGMA journal_mode=WAL");
    _exec("PRAGMA synchronous=NORMAL");
    _exec("PRAGMA foreign_keys=ON");
}

SqliteBackend::~SqliteBackend() { sqlite3_close(db_); }

Statement SqliteBackend::prepare(std::string_view sql) { return Statement(std::make_unique<SqliteStatement>(db_, sql)); }

void SqliteBackend::_exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string reason = error ? error : "unknown error";
        sqlite3_free(error);
        throw DbError(reason);
    }
}

int SqliteBackend::schema_version() {
    auto st = prepare("PRAGMA user_version");
    return st.step() ? static_cast<int>(st.column_int(0)) : 0;
}

void SqliteBackend::migrate(int version) {
    static_assert(std::size(MIGRATIONS) == Database::SCHEMA_VERSION);
    _exec(MIGRATIONS[version - 1]);
    _exec(("PRAGMA user_version=" + std::to_string(version)).c_str());
}

void SqliteBackend::rollback() noexcept {
    char* error = nullptr;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, &error);
    sqlite3_free(error);
}

}  // namespace vd
