#include "server/db/login_failure_store.h"

#include "server/core/login_throttle.h"

namespace vd {

bool LoginFailureStore::blocked(const std::string& username, double now) {
    auto st = db_.prepare("SELECT 1 FROM login_lockouts WHERE username = ?1 AND locked_until > ?2");
    st.bind(1, username).bind(2, now);
    return st.step();
}

void LoginFailureStore::record_failure(const std::string& username, double now) {
    Database::Transaction tx(db_);
    db_.prepare("DELETE FROM login_failures WHERE failed_at <= ?1").bind(1, now - LoginThrottle::WINDOW_SECONDS).run();
    db_.prepare("INSERT INTO login_failures (username, failed_at) VALUES (?1, ?2)").bind(1, username).bind(2, now).run();
    auto count = db_.prepare("SELECT COUNT(*) FROM login_failures WHERE username = ?1");
    count.bind(1, username);
    if (count.step() && count.column_int(0) >= LoginThrottle::MAX_FAILURES) {
        db_.prepare(
               "INSERT INTO login_lockouts (username, locked_until) VALUES (?1, ?2) "
               "ON CONFLICT (username) DO UPDATE SET locked_until = excluded.locked_until")
            .bind(1, username)
            .bind(2, now + LoginThrottle::LOCKOUT_SECONDS)
            .run();
        db_.prepare("DELETE FROM login_failures WHERE username = ?1").bind(1, username).run();
    }
    tx.commit();
}

void LoginFailureStore::record_success(const std::string& username) {
    Database::Transaction tx(db_);
    db_.prepare("DELETE FROM login_failures WHERE username = ?1").bind(1, username).run();
    db_.prepare("DELETE FROM login_lockouts WHERE username = ?1").bind(1, username).run();
    tx.commit();
}

}  // namespace vd
