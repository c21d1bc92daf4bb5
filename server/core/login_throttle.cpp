#include "server/core/login_throttle.h"

#include <algorithm>
#include <cctype>

namespace vd {

namespace {
std::string key_of(const std::string& username) {
    std::string key = username;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    return key;
}
}  // namespace

bool LoginThrottle::blocked(const std::string& username, double now) {
    auto it = entries_.find(key_of(username));
    return it != entries_.end() && it->second.locked_until > now;
}

void LoginThrottle::record_failure(const std::string& username, double now) {
    if (entries_.size() > 10000) _prune(now);
    Entry& e = entries_[key_of(username)];
    e.failures.push_back(now);
    while (!e.failures.empty() && e.failures.front() <= now - WINDOW_SECONDS) e.failures.pop_front();
    if (static_cast<int>(e.failures.size()) >= MAX_FAILURES) {
        e.locked_until = now + LOCKOUT_SECONDS;
        e.failures.clear();
    }
}

void LoginThrottle::record_success(const std::string& username) { entries_.erase(key_of(username)); }

void LoginThrottle::_prune(double now) {
    std::erase_if(entries_, [now](const auto& kv) {
        const Entry& e = kv.second;
        return e.locked_until <= now && (e.failures.empty() || e.failures.back() <= now - WINDOW_SECONDS);
    });
}

}  // namespace vd
