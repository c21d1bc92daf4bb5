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
    // Ids are never given out twice (AUTOINCREMENT): a request naming a used-up item cannot reach
    // the loot that came after it, nor a new character the rows of a deleted one. SQLite cannot
    // change a key in place, so each table is copied into a new one; rows whose owner is gone
    // (deleted while foreign keys were off) are dropped on the way.
    R"sql(
    CREATE TABLE accounts_v3 (
        id            INTEGER PRIMARY KEY AUTOINCREMENT,
        first_name    TEXT NOT NULL,
        last_name     TEXT NOT NULL,
        username      TEXT NOT NULL UNIQUE COLLATE NOCASE,
        email         TEXT NOT NULL UNIQUE COLLATE NOCASE,
        password_hash TEXT NOT NULL,
        created_at    INTEGER NOT NULL
    );
    INSERT INTO accounts_v3 SELECT id, first_name, last_name, username, email, password_hash, created_at FROM accounts;
    CREATE TABLE characters_v3 (
        id             INTEGER PRIMARY KEY AUTOINCREMENT,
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
        created_at     INTEGER NOT NULL,
        level          INTEGER NOT NULL DEFAULT 1,
        xp             INTEGER NOT NULL DEFAULT 0,
        gold           INTEGER NOT NULL DEFAULT 0
    );
    INSERT INTO characters_v3
        SELECT id, account_id, name, gender, hair, hair_color, clothing_style, gear, stats, map_id, x, y, direction,
               created_at, level, xp, gold
        FROM characters WHERE account_id IN (SELECT id FROM accounts);
    CREATE TABLE inventory_items_v3 (
        id                 INTEGER PRIMARY KEY AUTOINCREMENT,
        character_id       INTEGER NOT NULL REFERENCES characters(id) ON DELETE CASCADE,
        item_id            TEXT NOT NULL,
        slot_position      INTEGER NOT NULL,
        quantity           INTEGER NOT NULL DEFAULT 1,
        current_durability REAL,
        max_durability     REAL,
        UNIQUE (character_id, slot_position)
    );
    INSERT INTO inventory_items_v3
        SELECT id, character_id, item_id, slot_position, quantity, current_durability, max_durability
        FROM inventory_items WHERE character_id IN (SELECT id FROM characters_v3);
    CREATE TABLE equipment_v3 (
        character_id      INTEGER NOT NULL REFERENCES characters(id) ON DELETE CASCADE,
        slot              TEXT NOT NULL,
        inventory_item_id INTEGER NOT NULL UNIQUE REFERENCES inventory_items(id) ON DELETE CASCADE,
        PRIMARY KEY (character_id, slot)
    );
    INSERT INTO equipment_v3 SELECT e.character_id, e.slot, e.inventory_item_id FROM equipment e
        WHERE e.inventory_item_id IN (SELECT id FROM inventory_items_v3 i WHERE i.character_id = e.character_id);
    -- The counters start above every id the old tables hold, the dropped rows' included.
    DELETE FROM sqlite_sequence WHERE name IN ('accounts_v3', 'characters_v3', 'inventory_items_v3');
    INSERT INTO sqlite_sequence (name, seq) VALUES
        ('accounts_v3', (SELECT COALESCE(MAX(id), 0) FROM accounts)),
        ('characters_v3', (SELECT COALESCE(MAX(id), 0) FROM characters)),
        ('inventory_items_v3', (SELECT COALESCE(MAX(id), 0) FROM inventory_items));
    DROP TABLE equipment;
    DROP TABLE inventory_items;
    DROP TABLE characters;
    DROP TABLE accounts;
    ALTER TABLE accounts_v3 RENAME TO accounts;
    ALTER TABLE characters_v3 RENAME TO characters;
    ALTER TABLE inventory_items_v3 RENAME TO inventory_items;
    ALTER TABLE equipment_v3 RENAME TO equipment;
    CREATE INDEX characters_by_account ON characters(account_id);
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
    // Off while the schema is migrated (tables are rebuilt under new names and renamed); migrated()
    // turns them on.
    _exec("PRAGMA foreign_keys=OFF");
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

void SqliteBackend::migrated() { _exec("PRAGMA foreign_keys=ON"); }

void SqliteBackend::rollback() noexcept {
    char* error = nullptr;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, &error);
    sqlite3_free(error);
}

}  // namespace vd
