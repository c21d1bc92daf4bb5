#include "server/core/login_throttle.h"

#include "common/print_line.h"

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

// A database that is away does not stop logins: the counts of this server alone stand in meanwhile.
template <class Call>
bool LoginThrottle::_shared(Call&& call) {
    if (!shared_) return false;
    try {
        call(*shared_);
        return true;
    } catch (const std::exception& e) {
        print_line(std::string("[Server] The shared login counts are out of reach: ") + e.what());
        return false;
    }
}

bool LoginThrottle::blocked(const std::string& username, double now) {
    bool locked = false;
    if (_shared([&](LoginFailureStore& store) { locked = store.blocked(username, unix_now()); })) return locked;
    auto it = entries_.find(key_of(username));
    return it != entries_.end() && it->second.locked_until > now;
}

void LoginThrottle::record_failure(const std::string& username, double now) {
    if (_shared([&](LoginFailureStore& store) { store.record_failure(username, unix_now()); })) return;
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
    _shared([&](LoginFailureStore& store) { store.record_success(username); });
    entries_.erase(key_of(username));
}

void LoginThrottle::_prune(double now) {
    std::erase_if(entries_, [now](const auto& kv) {
        const Entry& e = kv.second;
        return e.locked_until <= now && (e.failures.empty() || e.failures.back() <= now - WINDOW_SECONDS);
    });
}

}  // namespace vd
