/*
 * Declares the SQLite statement backend, owning one prepared statement on a shared connection.
 */
#pragma once
// A prepared SQLite statement.
#include "server/db/statement_backend.h"

#include <sqlite3.h>

namespace vd {

class SqliteStatement : public StatementBackend {
public:
    SqliteStatement(sqlite3* db, std::string_view sql);
    ~SqliteStatement() override;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    void bind_int(int index, long long value) override;
    void bind_double(int index, double value) override;
    void bind_text(int index, std::string_view value) override;
    void bind_null(int index) override;
    bool step() override;
    void reset() override;
    long long column_int(int column) const override;
    double column_double(int column) const override;
    std::string column_text(int column) const override;
    bool column_is_null(int column) const override;

private:
    sqlite3* db_;
    // Finalized by the destructor; copying is deleted so exactly one object finalizes it.
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace vd
