/*
 * Builds a bot's account, its character and the three request messages from its index alone, so
 * each bot number gets the same identity every time.
 */
#include "bot_identity.h"

#include <cstdio>

namespace vd::bench {

BotIdentity BotIdentity::of(int index) {
    char digits[8];
    // Only the last four digits count: index 10137 gives "bot_0137", "botpass0137", "Botabdh" and
    // "Female", and indices 10000 apart share an identity.
    std::snprintf(digits, sizeof digits, "%04d", index % 10000);
    BotIdentity id;
    id.user = std::string("bot_") + digits;
    id.password = "botpass" + std::string(digits);
    id.name = "Bot";
    // Each digit becomes a letter, with 0 as 'a' through 9 as 'j'.
    for (char c : std::string(digits)) id.name.push_back(static_cast<char>('a' + (c - '0')));
    id.gender = index % 2 ? "Female" : "Male";
    return id;
}

Json BotIdentity::signup_message() const {
    return Json{{"action", "signup"},
                {"data", {{"first_name", "Load"}, {"last_name", "Bot"}, {"username", user}, {"email", user + "@bench.local"},
                          {"password", password}, {"confirm_password", password}}}};
}

Json BotIdentity::login_message() const {
    return Json{{"action", "login"}, {"data", {{"username", user}, {"password", password}}}};
}

Json BotIdentity::create_message() const {
    return Json{{"action", "create_character"},
                {"data", {{"name", name}, {"gender", gender}, {"hair", nullptr}, {"hair_color", nullptr}}}};
}

}  // namespace vd::bench
