#include "server/core/login_throttle.h"

#include <algorithm>
#include <cctype>
#include <chrono>

namespace vd {

namespace {
std::string key_of(const std::string& username) {
    std::string key = username;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    return key;
}
double unix_now() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

bool LoginThrottle::blocked(const std::string& username, double now) {
    if (shared_) return shared_->blocked(username, unix_now());
    auto it = entries_.find(key_of(username));
    return it != entries_.end() && it->second.locked_until > now;
}

void LoginThrottle::record_failure(const std::string& username, double now) {
    if (shared_) return shared_->record_failure(username, unix_now());
    if (entries_.size() > 10000) _prune(now);
    Entry& e = entries_[key_of(username)];
    e.failures.push_back(now);
    while (!e.failures.empty() && e.failures.front() <= now - WINDOW_SECONDS) e.failures.pop_front();
    if (static_cast<int>(e.failures.size()) >= MAX_FAILURES) {
        e.locked_until = now + LOCKOUT_SECONDS;
        e.failures.clear();
    }
}

void LoginThrottle::record_success(const std::string& username) {
    if (shared_) return shared_->record_success(username);
    entries_.erase(key_of(username));
}

void LoginThrottle::_prune(double now) {
    std::erase_if(entries_, [now](const auto& kv) {
        const Entry& e = kv.second;
        return e.locked_until <= now && (e.failures.empty() || e.failures.back() <= now - WINDOW_SECONDS);
    });
}

}  // namespace vd
