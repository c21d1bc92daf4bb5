/*
 * Turns ?-style SQL into PostgreSQL $N placeholders and collects bound values as text or NULL. The
 * first step() sends the SQL and all values in one PQexecParams call and keeps the result. Later
 * steps walk its rows by row_, and the column readers read from it. reset() frees the result and
 * the bindings so the statement can be bound and run again.
 */
#include "server/db/pg_statement.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vd {

// Each bare ? takes the next number, so "a = ? AND b = ?" becomes "a = $1 AND b = $2", while "?3"
// keeps its digits as "$3". A ? between single quotes is copied unchanged.
std::string PgStatement::numbered_parameters(std::string_view sql) {
    std::string out;
    out.reserve(sql.size() + 8);
    int next = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (c == '\'') quoted = !quoted;
        if (c != '?' || quoted) {
            out += c;
            continue;
        }
        std::size_t j = i + 1;
        while (j < sql.size() && std::isdigit(static_cast<unsigned char>(sql[j]))) ++j;
        if (j == i + 1) {
            out += '$' + std::to_string(++next);
        } else {
            out += '$';
            out.append(sql.substr(i + 1, j - i - 1));
            i = j - 1;
        }
    }
    return out;
}

PgStatement::PgStatement(PGconn* conn, std::string_view sql, int* changes)
    : conn_(conn), changes_(changes), sql_(numbered_parameters(sql)) {}

PgStatement::~PgStatement() { PQclear(result_); }

void PgStatement::_set(int index, std::optional<std::string> value) {
    // Slots skipped between bound indexes stay nullopt, so they are sent as SQL NULL.
    if (index < 1 || index > 1000) throw DbError("bind: parameter number out of range");
    if (params_.size() < static_cast<std::size_t>(index)) params_.resize(static_cast<std::size_t>(index));
    params_[static_cast<std::size_t>(index - 1)] = std::move(value);
}

void PgStatement::bind_int(int index, long long value) { _set(index, std::to_string(value)); }

void PgStatement::bind_double(int index, double value) {
    char text[40];
    // 17 significant digits are enough to carry any double's exact value through the text.
    std::snprintf(text, sizeof text, "%.17g", value);
    _set(index, std::string(text));
}

void PgStatement::bind_text(int index, std::string_view value) {
    // The protocol's text values end at a NUL byte; SQLite keeps one, PostgreSQL refuses it.
    _set(index, std::string(value.substr(0, value.find('\0'))));
}

void PgStatement::bind_null(int index) { _set(index, std::nullopt); }

bool PgStatement::step() {
    // After the first call, a step only advances to the next row. A cleared result (after an
    // error) ends iteration with false.
    if (executed_) {
        if (!result_) return false;
        return ++row_ < PQntuples(result_);
    }
    executed_ = true;
    std::vector<const char*> values;
    values.reserve(params_.size());
    for (const auto& p : params_) values.push_back(p ? p->c_str() : nullptr);
    result_ = PQexecParams(conn_, sql_.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                           nullptr, 0);
    const ExecStatusType status = result_ ? PQresultStatus(result_) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK) {
        *changes_ = std::atoi(PQcmdTuples(result_));
        return false;
    }
    if (status == PGRES_TUPLES_OK) {
        *changes_ = std::atoi(PQcmdTuples(result_));
        row_ = 0;
        return PQntuples(result_) > 0;
    }
    // SQLSTATE 23505 is PostgreSQL's unique_violation, flagged in DbError as SqliteStatement flags
    // unique and primary-key constraint failures.
    const char* state = result_ ? PQresultErrorField(result_, PG_DIAG_SQLSTATE) : nullptr;
    std::string message = PQerrorMessage(conn_);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    PQclear(result_);
    result_ = nullptr;
    throw DbError("step: " + message, state && std::strcmp(state, "23505") == 0);
}

void PgStatement::reset() {
    PQclear(result_);
    result_ = nullptr;
    row_ = -1;
    executed_ = false;
    params_.clear();
}

const char* PgStatement::_value(int column) const {
    // Out-of-range rows or columns read as NULL, so column_is_null is also true for them.
    if (!result_ || row_ < 0 || row_ >= PQntuples(result_) || column < 0 || column >= PQnfields(result_)) return nullptr;
    if (PQgetisnull(result_, row_, column)) return nullptr;
    return PQgetvalue(result_, row_, column);
}

long long PgStatement::column_int(int column) const {
    const char* v = _value(column);
    if (!v) return 0;
    // PostgreSQL sends booleans as "t" or "f", and "f" parses to 0 below.
    if (std::strcmp(v, "t") == 0) return 1;  // a boolean
    return std::strtoll(v, nullptr, 10);
}

double PgStatement::column_double(int column) const {
    const char* v = _value(column);
    return v ? std::strtod(v, nullptr) : 0.0;
}

std::string PgStatement::column_text(int column) const {
    const char* v = _value(column);
    return v ? std::string(v) : std::string();
}

bool PgStatement::column_is_null(int column) const { return _value(column) == nullptr; }

}  // namespace vd
