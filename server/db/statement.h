#pragma once
// A prepared statement of either database engine. Values only ever reach SQL through bind().
// Parameters are written ?1, ?2... in the SQL text and numbered from 1.
#include "server/db/statement_backend.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vd {

class Statement {
public:
    explicit Statement(std::unique_ptr<StatementBackend> backend) : backend_(std::move(backend)) {}

    Statement& bind(int index, long long value) { return backend_->bind_int(index, value), *this; }
    Statement& bind(int index, int value) { return bind(index, static_cast<long long>(value)); }
    Statement& bind(int index, double value) { return backend_->bind_double(index, value), *this; }
    Statement& bind(int index, std::string_view value) { return backend_->bind_text(index, value), *this; }
    Statement& bind(int index, const std::string& value) { return bind(index, std::string_view(value)); }
    Statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
    Statement& bind_null(int index) { return backend_->bind_null(index), *this; }
    Statement& bind(int index, const std::optional<long long>& value) {
        return value ? bind(index, *value) : bind_null(index);
    }
    Statement& bind(int index, const std::optional<std::string>& value) {
        return value ? bind(index, std::string_view(*value)) : bind_null(index);
    }
    Statement& bind(int index, const std::optional<double>& value) {
        return value ? bind(index, *value) : bind_null(index);
    }

    // Runs one step: true while a row is available.
    bool step() { return backend_->step(); }
    // Runs the statement to its end (for writes).
    void run() {
        while (step()) {
        }
    }
    void reset() { backend_->reset(); }

    long long column_int(int column) const { return backend_->column_int(column); }
    double column_double(int column) const { return backend_->column_double(column); }
    std::string column_text(int column) const { return backend_->column_text(column); }
    bool column_is_null(int column) const { return backend_->column_is_null(column); }

private:
    std::unique_ptr<StatementBackend> backend_;
};

}  // namespace vd
