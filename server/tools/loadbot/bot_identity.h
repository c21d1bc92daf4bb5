#pragma once
// The account and character of load bot number `index`: the same for every kind of bot, so that a
// run's characters are named alike whichever bot plays them.
#include "common/json_util.h"

#include <string>

namespace vd::bench {

struct BotIdentity {
    std::string user;      // "bot_0042"
    std::string password;
    std::string name;      // "Botaaec": letters only, as character names must be
    std::string gender;

    static BotIdentity of(int index);
    Json signup_message() const;
    Json login_message() const;
    Json create_message() const;
};

}  // namespace vd::bench
