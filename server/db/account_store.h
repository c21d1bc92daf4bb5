#pragma once
// Accounts: names, e-mail and the Argon2id hash of the password (never the password).
#include "server/db/database.h"

#include <optional>
#include <string>

namespace vd {

struct AccountRow {
    long long id = 0;
    std::string username;
    std::string password_hash;
};

struct NewAccount {
    std::string first_name;
    std::string last_name;
    std::string username;
    std::string email;
    std::string password_hash;
};

class AccountStore {
public:
    explicit AccountStore(Database& db) : db_(db) {}

    // User names and e-mail addresses compare without regard to letter case.
    bool username_taken(const std::string& username);
    bool email_taken(const std::string& email);
    std::optional<AccountRow> find_by_username(const std::string& username);
    // The new account's id, or nothing when the user name or e-mail is already taken.
    std::optional<long long> create(const NewAccount& account);

private:
    Database& db_;
};

}  // namespace vd
