#pragma once
// One SQLite database file: WAL journal, foreign keys on, schema created and migrated on open.
#include "server/db/statement.h"

#include <sqlite3.h>

#include <string>
#include <string_view>

namespace vd {

class Database {
public:
    static constexpr int SCHEMA_VERSION = 3;

    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Statement prepare(std::string_view sql) { return Statement(db_, sql); }
    long long last_insert_id() const { return sqlite3_last_insert_rowid(db_); }
    int changes() const { return sqlite3_changes(db_); }
    int schema_version();

    // All-or-nothing work: rolled back unless commit() was called. One opened inside another is
    // part of it (a savepoint): it can undo its own work, and the outer commit keeps it.
    class Transaction {
    public:
        explicit Transaction(Database& db);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void commit();

    private:
        Database& db_;
        bool nested_;
        bool done_ = false;
    };

private:
    // Fixed statements of this program only (pragmas, schema); never outside input.
    void _exec(const char* sql);
    void _migrate();

    sqlite3* db_ = nullptr;
};

}  // namespace vd
