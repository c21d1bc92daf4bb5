#pragma once
// One connection to the game's database: a SQLite file (WAL journal, foreign keys on) or a
// PostgreSQL server, named by a postgresql:// URI. The schema is created and migrated on open,
// with the same version numbers on both engines. One thread uses a connection at a time.
#include "server/db/database_backend.h"
#include "server/db/statement.h"

#include <memory>
#include <string>
#include <string_view>

namespace vd {

class Database {
public:
    static constexpr int SCHEMA_VERSION = 4;

    // A path opens (or creates) a SQLite file; "postgresql://..." or "postgres://..." connects to a
    // PostgreSQL server.
    explicit Database(const std::string& where) : Database(where, SCHEMA_VERSION) {}
    // Migrates only up to `version` (tests of the migrations start from older schemas).
    Database(const std::string& where, int version);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    static bool is_postgresql_uri(std::string_view where);
    // The place as it may be printed: a URI without its password.
    static std::string printable(const std::string& where);

    Statement prepare(std::string_view sql) { return backend_->prepare(sql); }
    long long last_insert_id() { return backend_->last_insert_id(); }
    int changes() const { return backend_->changes(); }
    int schema_version() { return backend_->schema_version(); }
    bool is_postgresql() const { return postgresql_; }
    const char* engine() const { return backend_->engine(); }

    // All-or-nothing work: rolled back unless commit() was called. One opened inside another is
    // part of it (a savepoint): it can undo its own work, and the outer commit keeps it. One opened inside another is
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
    std::unique_ptr<DatabaseBackend> backend_;
    bool postgresql_ = false;
};

}  // namespace vd
