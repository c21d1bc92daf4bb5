#pragma once
// Refuses logins for a user name for a while after too many failures in a short time.
#include "server/db/login_failure_store.h"

#include <deque>
#include <string>
#include <unordered_map>

namespace vd {

class LoginThrottle {
public:
    static constexpr int MAX_FAILURES = 5;
    static constexpr double WINDOW_SECONDS = 60.0;
    static constexpr double LOCKOUT_SECONDS = 60.0;

    // Keys are user names; letter case does not matter.
    bool blocked(const std::string& username, double now);
    void record_failure(const std::string& username, double now);
    void record_success(const std::string& username);
    // Counts the failures in the database instead, shared with the other servers on it (on the
    // Unix clock: the `now` of the calls is this server's own).
    void share_through(LoginFailureStore* store) { shared_ = store; }

private:
    struct Entry {
        std::deque<double> failures;
        double locked_until = 0;
    };
    void _prune(double now);
    // Runs the call on the shared counts; false when there are none or they cannot be reached.
    template <class Call>
    bool _shared(Call&& call);

    std::unordered_map<std::string, Entry> entries_;
    LoginFailureStore* shared_ = nullptr;
};

}  // namespace vd
