#include "server/db/database.h"

#include "server/db/pg_backend.h"
#include "server/db/sqlite_backend.h"

namespace vd {

bool Database::is_postgresql_uri(std::string_view where) {
    return where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0;
}

std::string Database::printable(const std::string& where) {
    if (!is_postgresql_uri(where)) return where;
    // scheme://user:password@host... -> scheme://user:***@host...
    const std::size_t start = where.find("://") + 3;
    const std::size_t authority_end = where.find_first_of("/?", start);
    std::size_t at = where.rfind('@', authority_end == std::string::npos ? std::string::npos : authority_end);
    if (at != std::string::npos && at < start) at = std::string::npos;
    const std::size_t colon = where.find(':', start);
    std::string shown = where;
    if (at != std::string::npos && colon != std::string::npos && colon < at)
        shown = where.substr(0, colon + 1) + "***" + where.substr(at);
    // A password may also come as a query parameter.
    const std::size_t pw = shown.find("password=");
    if (pw != std::string::npos) {
        const std::size_t end = shown.find('&', pw);
        shown = shown.substr(0, pw) + "password=***" + (end == std::string::npos ? "" : shown.substr(end));
    }
    return shown;
}

Database::Database(const std::string& where, int version) : postgresql_(is_postgresql_uri(where)) {
    if (postgresql_)
        backend_ = std::make_unique<PgBackend>(where);
    else
        backend_ = std::make_unique<SqliteBackend>(where);
    // One transaction for every step, so that two servers started at once on one database do not
    // both migrate it (the engine's lock is taken before the version is read).
    Transaction tx(*this);
    backend_->lock_schema();
    const int have = backend_->schema_version();
    if (have > SCHEMA_VERSION) throw DbError("database schema is newer than this server");
    for (int v = have; v < version; ++v) backend_->migrate(v + 1);
    tx.commit();
    backend_->migrated();
}

Database::~Database() = default;

Database::Transaction::Transaction(Database& db) : db_(db), nested_(db.backend_->in_transaction()) {
    if (nested_)
        db_.backend_->exec("SAVEPOINT nested");
    else
        db_.backend_->begin();
}

Database::Transaction::~Transaction() {
    if (done_) return;
    if (!nested_) {
        db_.backend_->rollback();
        return;
    }
    try {
        db_.backend_->exec("ROLLBACK TO nested; RELEASE nested");
    } catch (const DbError&) {
        // The outer transaction failed too; its own rollback ends it.
    }
}

void Database::Transaction::commit() {
    if (nested_)
        db_.backend_->exec("RELEASE nested");
    else
        db_.backend_->commit();
    done_ = true;
}

}  // namespace vd
