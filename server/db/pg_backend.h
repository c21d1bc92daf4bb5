#pragma once
// The PostgreSQL engine (libpq): one connection, the schema's version in the table schema_info.
// A lost connection is opened again at the next transaction or statement outside one.
#include "server/db/database_backend.h"

#include <libpq-fe.h>

namespace vd {

class PgBackend : public DatabaseBackend {
public:
    explicit PgBackend(const std::string& uri);
    ~PgBackend() override;
    PgBackend(const PgBackend&) = delete;
    PgBackend& operator=(const PgBackend&) = delete;

    Statement prepare(std::string_view sql) override;
    long long last_insert_id() override;
    int changes() const override { return changes_; }
    int schema_version() override;
    void migrate(int version) override;
    void lock_schema() override;
    void exec(const char* sql) override { _exec(sql); }
    bool in_transaction() const override { return PQtransactionStatus(conn_) != PQTRANS_IDLE; }
    void begin() override;
    void commit() override;
    void rollback() noexcept override;
    const char* engine() const override { return "postgresql"; }

private:
    // Fixed statements of this program only (schema, transactions); never outside input.
    void _exec(const char* sql);
    void _reconnect_if_lost();

    PGconn* conn_ = nullptr;
    int changes_ = 0;
    bool in_transaction_ = false;
};

}  // namespace vd
