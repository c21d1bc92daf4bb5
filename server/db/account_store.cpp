#include "server/db/account_store.h"

#include <ctime>

namespace vd {

bool AccountStore::username_taken(const std::string& username) {
    auto st = db_.prepare("SELECT 1 FROM accounts WHERE username = ?1");
    st.bind(1, username);
    return st.step();
}

bool AccountStore::email_taken(const std::string& email) {
    auto st = db_.prepare("SELECT 1 FROM accounts WHERE email = ?1");
    st.bind(1, email);
    return st.step();
}

std::optional<AccountRow> AccountStore::find_by_username(const std::string& username) {
    auto st = db_.prepare("SELECT id, username, password_hash FROM accounts WHERE username = ?1");
    st.bind(1, username);
    if (!st.step()) return std::nullopt;
    return AccountRow{st.column_int(0), st.column_text(1), st.column_text(2)};
}

std::optional<long long> AccountStore::create(const NewAccount& a) {
    Database::Transaction tx(db_);
    if (username_taken(a.username) || email_taken(a.email)) return std::nullopt;
    auto st = db_.prepare(
        "INSERT INTO accounts (first_name, last_name, username, email, password_hash, created_at) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    st.bind(1, a.first_name).bind(2, a.last_name).bind(3, a.username).bind(4, a.email).bind(5, a.password_hash);
    st.bind(6, static_cast<long long>(std::time(nullptr)));
    try {
        st.run();
    } catch (const DbError& e) {
        if (e.unique_violation()) return std::nullopt;  // taken meanwhile by another server
        throw;
    }
    const long long id = db_.last_insert_id();
    tx.commit();
    return id;
}

}  // namespace vd
