#pragma once
// What a database engine provides for Database: one connection, statements, transactions and the
// schema's version. SqliteBackend and PgBackend implement it.
#include "server/db/statement.h"

#include <string>
#include <string_view>

namespace vd {

class DatabaseBackend {
public:
    virtual ~DatabaseBackend() = default;
    virtual Statement prepare(std::string_view sql) = 0;
    // The id the last INSERT of this connection gave its row.
    virtual long long last_insert_id() = 0;
    // Rows changed by the last write of this connection.
    virtual int changes() const = 0;
    virtual int schema_version() = 0;
    // Brings the schema to `version` (the same numbers on every engine).
    virtual void migrate(int version) = 0;
    // Inside a transaction: holds off other connections' migrations until it ends.
    virtual void lock_schema() = 0;
    // After the migrations' transaction (SQLite turns its foreign keys on).
    virtual void migrated() {}
    // Fixed statements of this program only (savepoints); never outside input.
    virtual void exec(const char* sql) = 0;
    virtual bool in_transaction() const = 0;
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() noexcept = 0;
    // "sqlite" or "postgresql".
    virtual const char* engine() const = 0;
};

}  // namespace vd
