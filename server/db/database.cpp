#include "server/db/database.h"

namespace vd {

namespace {

// Migration i brings the schema from version i to version i + 1.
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
};

}  // namespace

Database::Database(const std::string& path) {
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
    _migrate();
}

Database::~Database() { sqlite3_close(db_); }

void Database::_exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string reason = error ? error : "unknown error";
        sqlite3_free(error);
        throw DbError(reason);
    }
}

int Database::schema_version() {
    auto st = prepare("PRAGMA user_version");
    return st.step() ? static_cast<int>(st.column_int(0)) : 0;
}

void Database::_migrate() {
    const int have = schema_version();
    if (have > SCHEMA_VERSION) throw DbError("database schema is newer than this server");
    for (int v = have; v < SCHEMA_VERSION; ++v) {
        Transaction tx(*this);
        _exec(MIGRATIONS[v]);
        _exec(("PRAGMA user_version=" + std::to_string(v + 1)).c_str());
        tx.commit();
    }
}

// Inside another transaction a savepoint stands for this one: its work is undone alone, and it is
// kept only when the outer transaction commits.
Database::Transaction::Transaction(Database& db) : db_(db), nested_(sqlite3_get_autocommit(db.db_) == 0) {
    db_._exec(nested_ ? "SAVEPOINT nested" : "BEGIN IMMEDIATE");
}

Database::Transaction::~Transaction() {
    if (!done_) {
        char* error = nullptr;
        sqlite3_exec(db_.db_, nested_ ? "ROLLBACK TO nested; RELEASE nested" : "ROLLBACK", nullptr, nullptr, &error);
        sqlite3_free(error);
    }
}

void Database::Transaction::commit() {
    db_._exec(nested_ ? "RELEASE nested" : "COMMIT");
    done_ = true;
}

}  // namespace vd
