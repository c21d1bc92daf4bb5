/*
 * Wraps one prepared SQLite statement. Binds, steps and resets go straight to the sqlite3 calls,
 * and each failing code becomes a DbError carrying the connection's message.
 */
#include "server/db/sqlite_statement.h"

namespace vd {

namespace {
void check(sqlite3* db, int rc, const char* what) {
    if (rc != SQLITE_OK) throw DbError(std::string(what) + ": " + sqlite3_errmsg(db));
}
}  // namespace

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : db_(db) {
    // The explicit byte length means the SQL needs no terminating NUL.
    check(db_, sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr), "prepare");
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

void SqliteStatement::bind_int(int index, long long value) {
    check(db_, sqlite3_bind_int64(stmt_, index, value), "bind");
}

void SqliteStatement::bind_double(int index, double value) {
    check(db_, sqlite3_bind_double(stmt_, index, value), "bind");
}

void SqliteStatement::bind_text(int index, std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may go away after the call; the
    // explicit length keeps embedded NULs.
    check(db_, sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT),
          "bind");
}

void SqliteStatement::bind_null(int index) { check(db_, sqlite3_bind_null(stmt_, index), "bind"); }

bool SqliteStatement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Unique and primary-key violations are flagged, so callers can tell a duplicate apart from
    // other failures.
    throw DbError(std::string("step: ") + sqlite3_errmsg(db_), sqlite3_extended_errcode(db_) == SQLITE_CONSTRAINT_UNIQUE ||
                                                               sqlite3_extended_errcode(db_) == SQLITE_CONSTRAINT_PRIMARYKEY);
}

void SqliteStatement::reset() {
    sqlite3_reset(stmt_);
    // Clearing the bindings makes the next run start from NULLs, not from the previous values.
    sqlite3_clear_bindings(stmt_);
}

long long SqliteStatement::column_int(int column) const { return sqlite3_column_int64(stmt_, column); }

double SqliteStatement::column_double(int column) const { return sqlite3_column_double(stmt_, column); }

std::string SqliteStatement::column_text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!text) return {};
    // The byte count keeps text holding NUL bytes whole; a NULL column gives an empty string.
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

bool SqliteStatement::column_is_null(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

}  // namespace vd
