#pragma once
// What a database engine provides for one statement: values bound by number (from 1), rows read
// one at a time. Statement wraps it; each engine has its own.
#include <stdexcept>
#include <string>
#include <string_view>

namespace vd {

class DbError : public std::runtime_error {
public:
    explicit DbError(const std::string& what, bool unique_violation = false)
        : std::runtime_error(what), unique_violation_(unique_violation) {}
    // A UNIQUE constraint refused the write (a name taken by a concurrent request, say).
    bool unique_violation() const { return unique_violation_; }

private:
    bool unique_violation_ = false;
};

class StatementBackend {
public:
    virtual ~StatementBackend() = default;
    virtual void bind_int(int index, long long value) = 0;
    virtual void bind_double(int index, double value) = 0;
    virtual void bind_text(int index, std::string_view value) = 0;
    virtual void bind_null(int index) = 0;
    virtual bool step() = 0;
    virtual void reset() = 0;
    virtual long long column_int(int column) const = 0;
    virtual double column_double(int column) const = 0;
    virtual std::string column_text(int column) const = 0;
    virtual bool column_is_null(int column) const = 0;
};

}  // namespace vd
