#pragma once
// The failed logins of each user name, kept in the database so that every server sharing it
// counts them together: five failures within a minute lock the name out for a minute, on all of
// them. The same rule as LoginThrottle (which keeps them in memory for a single server). Times are
// seconds of the Unix clock.
#include "server/db/database.h"

#include <string>

namespace vd {

class LoginFailureStore {
public:
    explicit LoginFailureStore(Database& db) : db_(db) {}

    bool blocked(const std::string& username, double now);
    void record_failure(const std::string& username, double now);
    void record_success(const std::string& username);

private:
    Database& db_;
};

}  // namespace vd
