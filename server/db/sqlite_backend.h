#pragma once
// The SQLite engine: one file, WAL journal, foreign keys on; the schema's version in user_version.
#include "server/db/database_backend.h"

#include <sqlite3.h>

namespace vd {

class SqliteBackend : public DatabaseBackend {
public:
    explicit SqliteBackend(const std::string& path);
    ~SqliteBackend() override;
    SqliteBackend(const SqliteBackend&) = delete;
    SqliteBackend& operator=(const SqliteBackend&) = delete;

    Statement prepare(std::string_view sql) override;
    long long last_insert_id() override { return sqlite3_last_insert_rowid(db_); }
    int changes() const override { return sqlite3_changes(db_); }
    int schema_version() override;
    void migrate(int version) override;
    void lock_schema() override {}  // BEGIN IMMEDIATE already holds the write lock
    void migrated() override;
    void exec(const char* sql) override { _exec(sql); }
    bool in_transaction() const override { return sqlite3_get_autocommit(db_) == 0; }
    void begin() override { _exec("BEGIN IMMEDIATE"); }
    void commit() override { _exec("COMMIT"); }
    void rollback() noexcept override;
    const char* engine() const override { return "sqlite"; }

private:
    // Fixed statements of this program only (pragmas, schema); never outside input.
    void _exec(const char* sql);

    sqlite3* db_ = nullptr;
};

}  // namespace vd
