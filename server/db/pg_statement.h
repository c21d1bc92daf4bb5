#pragma once
// A PostgreSQL statement: the SQL text with its ?N parameters written as $N, sent with its values
// (as text, typed by the server) when first stepped; the rows are read from the result.
#include "server/db/statement_backend.h"

#include <libpq-fe.h>

#include <optional>
#include <vector>

namespace vd {

class PgStatement : public StatementBackend {
public:
    // `changes` receives the rows a write changed.
    PgStatement(PGconn* conn, std::string_view sql, int* changes);
    ~PgStatement() override;
    PgStatement(const PgStatement&) = delete;
    PgStatement& operator=(const PgStatement&) = delete;

    // ?1 -> $1, and a bare ? takes the next number; quoted text is left as it is.
    static std::string numbered_parameters(std::string_view sql);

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
    void _set(int index, std::optional<std::string> value);
    const char* _value(int column) const;

    PGconn* conn_;
    int* changes_;
    std::string sql_;
    std::vector<std::optional<std::string>> params_;
    PGresult* result_ = nullptr;
    int row_ = -1;
    bool executed_ = false;
};

}  // namespace vd
