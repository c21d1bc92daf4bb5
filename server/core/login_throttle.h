#pragma once
// Refuses logins for a user name for a while after too many failures in a short time.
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

private:
    struct Entry {
        std::deque<double> failures;
        double locked_until = 0;
    };
    void _prune(double now);

    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace vd
