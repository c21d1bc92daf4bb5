// The front-end screens against a server of the base protocol, as a player meets them: the name
// that is saved is the one that logged in, a reply that comes after Escape is honoured so that the
// client and the server agree, one wait at a time on the connection, and the printed lines come in
// the order of a client whose screens wait for each request before going on.
#include "network/game_client.h"
#include "ui/character_selection.h"
#include "ui/login.h"
#include "ui/user_creation.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <functional>
#include <string>
#include <vector>

namespace vd {
namespace {
using namespace vd::test;

// A loopback port where nobody listens.
int closed_port() {
    LoopbackServer gone;
    return gone.port();
}

void type_and_log_in(const std::string& name) {
    push_text(name);
    push_key(SDLK_TAB);
    push_text("sesame99");
    push_key(SDLK_RETURN);
}

// The positions of `wanted` among the printed lines, each found after the previous one; -1 for one
// that is missing or out of order.
std::vector<long> in_order(const std::vector<std::string>& printed, const std::vector<std::string>& wanted) {
    std::vector<long> at;
    std::size_t from = 0;
    for (const std::string& w : wanted) {
        const auto it = std::find_if(printed.begin() + static_cast<long>(from), printed.end(),
                                     [&](const std::string& line) { return line.rfind(w, 0) == 0; });
        if (it == printed.end()) {
            at.push_back(-1);
            continue;
        }
        at.push_back(it - printed.begin());
        from = static_cast<std::size_t>(it - printed.begin()) + 1;
    }
    return at;
}

class BaseServerScreens : public UiTest {
protected:
    std::vector<Json> characters_{character(11, "Aria"), character(12, "Brom")};
};

// Typing goes on while the login waits; the name saved is the one sent, not the field as edited.
TEST_F(BaseServerScreens, TheSavedUserNameIsTheOneThatLoggedIn) {
    LoopbackServer server;
    GameClient client("127.0.0.1", server.port());
    client.connect();  // as start-up does
    Login login(window(), client);
    StepScript steps;
    steps.then("Login", [] { type_and_log_in("hero01"); })
        .then("Login", [&] { return login.waiting() && wait_for_action(server, "login", 0); },
              [&] {
                  push_key(SDLK_UP);  // back to the user name
                  push_key(SDLK_BACKSPACE);
                  push_text("99");
              })
        .then("Login", [&] { return login.username_text() == "hero099"; },
              [&] {
                  server.send_line(0, R"({"action":"character_list","user":{"id":3},"characters":[]})");
              })
        .then("CharacterCreation", [] { push_key(SDLK_ESCAPE); })
        .then("Login", [] { push_key(SDLK_ESCAPE); });
    login.set_frame_hook(steps.hook());
    login.run();
    ASSERT_TRUE(steps.finished());
    EXPECT_EQ(Login::read_saved_username(), "hero01");
    EXPECT_EQ(login.username_text(), "hero099");
}

// Escape stops the wait on screen, but the base protocol has no way to take a request back: a reply
// that comes late is honoured (the login completes, the world is entered, the character is gone),
// and while one may still come no second request goes out.
TEST_F(BaseServerScreens, AReplyAfterEscapeIsHonoured) {
    // Runs the screen; `released` is set once the player has stopped waiting.
    using Run = std::function<ScreenResult(GameClient&, StepScript&, std::atomic<bool>& released)>;
    struct Case {
        const char* what;
        const char* request;  // the action the server leaves unanswered
        const char* late;     // what it sends once the player has stopped waiting
        Run run;
        std::function<void(const ScreenResult&, GameClient&)> check;
    };
    const auto selection_run = [this](const char* button) -> Run {
        return [this, button](GameClient& client, StepScript& steps, std::atomic<bool>& released) {
            CharacterSelection screen(window(), characters_, client);
            const bool deleting = std::string(button) == "delete_btn";
            steps.then("CharacterSelection", [&screen, button, deleting] {
                     screen.activate("slot0");
                     if (deleting) push_key(SDLK_y);  // the answer to "Delete Aria? Y/N"
                     screen.activate(button);
                 })
                .then("CharacterSelection", [&screen] { return screen.waiting(); }, [] { push_key(SDLK_ESCAPE); })
                .then("CharacterSelection", [&screen] { return !screen.waiting(); },
                      [&screen, &released] {
                          // A second request now would cross the late reply: it is held back.
                          screen.activate("start_btn");
                          EXPECT_EQ(screen.message().text(), "Still waiting for the server's answer to the last request.");
                          released = true;
                      });
            if (deleting) steps.then("CharacterSelection", [this] { return characters_.size() == 1; }, [] { push_quit(); });
            screen.set_frame_hook(steps.hook(3000));
            return screen.run();
        };
    };
    const Case cases[] = {
        {"login, then the list", "login",
         R"({"action":"character_list","user":{"id":3},"characters":[{"id":11,"name":"Aria"}]})",
         [this](GameClient& client, StepScript& steps, std::atomic<bool>& released) {
             Login login(window(), client);
             steps.then("Login", [] { type_and_log_in("hero01"); })
                 .then("Login", [&login] { return login.waiting(); }, [] { push_key(SDLK_ESCAPE); })
                 .then("Login", [&login] { return !login.waiting(); },
                       [&login, &released] {
                           EXPECT_EQ(login.message().text(), "Stopped waiting for the server.");
                           released = true;
                       })
                 .then("CharacterSelection", [] { push_quit(); })  // the list opened the selection
                 .then("Login", [] { push_key(SDLK_ESCAPE); });
             login.set_frame_hook(steps.hook(3000));
             ScreenResult result = login.run();
             EXPECT_TRUE(login.logged_in());
             EXPECT_EQ(login.characters().size(), 1u);
             return result;
         },
         [](const ScreenResult&, GameClient& client) { EXPECT_TRUE(client.logged_in()); }},
        {"entry, then enter_game_ok", "select_character",
         R"({"action":"enter_game_ok","player_data":{"x":640,"y":480,"map_id":100001},"enemies":[]})",
         selection_run("start_btn"),
         [](const ScreenResult& result, GameClient&) {
             ASSERT_TRUE(result.has_record());
             EXPECT_EQ((*result.record)["id"], 11);
             EXPECT_EQ((*result.record)["x"], 640);
         }},
        {"deletion, then delete_character_ok", "delete_character", R"({"action":"delete_character_ok"})",
         selection_run("delete_btn"),
         [this](const ScreenResult& result, GameClient&) {
             EXPECT_TRUE(result.empty());
             ASSERT_EQ(characters_.size(), 1u);
             EXPECT_EQ(characters_[0]["name"], "Brom");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        characters_ = {character(11, "Aria"), character(12, "Brom")};
        // Answers a login at once, unless the login is the case's own request.
        const std::string held = c.request;
        LoopbackServer server(answer([held](const Json& m) -> std::vector<Json> {
            if (string_or(m, "action", "") == "login" && held != "login")
                return {{{"action", "character_list"}, {"user", {{"id", 3}}}, {"characters", Json::array()}}};
            return {};
        }));
        GameClient client("127.0.0.1", server.port());
        client.connect();
        if (held != "login") {
            ASSERT_TRUE(client.login("hero01", "sesame99"));
        }
        StepScript steps;
        std::atomic<bool> released{false};
        std::thread late([&] {
            for (int i = 0; i < 1000 && !released; ++i) SDL_Delay(10);
            if (released) server.send_line(0, c.late);
        });
        const ScreenResult result = c.run(client, steps, released);
        late.join();
        EXPECT_TRUE(steps.finished());
        EXPECT_TRUE(released);
        c.check(result, client);
        EXPECT_EQ(received(server, c.request).size(), 1u) << "no second request went out";
    }
}

// The player leaves a login that waits for the sign-up form and creates an account: the sign-up goes
// out once the login's wait has ended, so that wait never takes and drops the "signup_ok" (which left
// the sign-up's own wait to time out as well).
TEST_F(BaseServerScreens, ASignUpDuringALoginWaitWaitsForItsTurn) {
    LoopbackServer server(answer([](const Json& m) -> std::vector<Json> {
        if (string_or(m, "action", "") == "signup") return {{{"action", "signup_ok"}}};
        return {};  // the login is never answered
    }));
    GameClient client("127.0.0.1", server.port());
    client.connect();  // as start-up does
    Login login(window(), client);
    StepScript to_signup;
    to_signup.then("Login", [] { type_and_log_in("hero01"); })
        .then("Login", [&] { return login.waiting() && wait_for_action(server, "login", 0); },
              [] {
                  push_key(SDLK_DOWN);  // from the password field to the sign-up button
                  push_key(SDLK_DOWN);
                  push_key(SDLK_RETURN);
              });
    login.set_frame_hook(to_signup.hook());
    ASSERT_EQ(login.run().word, "signup");

    UserCreation form(window(), client);
    StepScript steps;
    steps.then("UserCreation", [] {
        for (const char* text : {"Ada", "Lovelace", "ada_1815", "ada@engine.uk", "analytical", "analytical"}) {
            push_text(text);
            push_key(SDLK_TAB);
        }
        push_key(SDLK_RETURN);  // on the sign-up button
    });
    form.set_frame_hook(steps.hook(20000));
    EXPECT_EQ(form.run(), std::optional<std::string>("login"));
    EXPECT_TRUE(form.account_created());
    // The sign-up went out after the login's wait had ended, and only that wait ran out.
    const std::vector<long> at = in_order(lines_.lines(), {"[DEBUG] Login failed for hero01", "[\u2192] Sending signup data: "});
    EXPECT_GE(at[0], 0);
    EXPECT_GE(at[1], 0) << "the sign-up was sent before the login's wait ended";
    EXPECT_EQ(lines_.count("[!] Request timed out"), 1u);
    const std::vector<std::string> all = server.all_lines();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_NE(all[1].find("\"signup\""), std::string::npos);
}

// The lines a player's terminal shows: the request's own lines first, then the screen's line about
// the outcome, whatever the screen showed meanwhile.
TEST_F(BaseServerScreens, PrintedLinesComeInTheOrderOfTheRequests) {
    struct Case {
        const char* what;
        std::function<void()> run;
        std::vector<std::string> expected;  // in this order (each a line's beginning)
    };
    LoopbackServer refusing(answer([](const Json& m) -> std::vector<Json> {
        if (string_or(m, "action", "") == "login") return {{{"action", "login_failed"}, {"reason", "Wrong password"}}};
        return {};
    }));
    const int nowhere = closed_port();
    const Case cases[] = {
        {"a refused login",
         [&] {
             GameClient client("127.0.0.1", refusing.port());
             client.connect();  // as start-up does
             Login login(window(), client);
             StepScript steps;
             steps.then("Login", [] { type_and_log_in("hero01"); })
                 .then("Login", [&] { return login.message().text() == "Login failed: Wrong password"; },
                       [] {})  // shown at once
                 .then("Login", [&] { return lines_.count("Login failed: Wrong password") == 1; },
                       [] { push_key(SDLK_ESCAPE); });
             login.set_frame_hook(steps.hook(20000));
             login.run();
             EXPECT_TRUE(steps.finished());
         },
         {"Login clicked: hero01", "[DEBUG] Sending login request for hero01", "[!] Request timed out",
          "[DEBUG] Login response: ", "[DEBUG] Login failed for hero01", "Login failed: Wrong password"}},
        {"an entry with the server unreachable",
         [&] {
             GameClient client("127.0.0.1", nowhere);
             CharacterSelection screen(window(), characters_, client);
             screen.set_enter_timeout(1.0);
             StepScript steps;
             steps.then("CharacterSelection", [&] {
                      screen.activate("slot0");
                      screen.activate("start_btn");
                  })
                 .then("CharacterSelection",
                       [&] { return lines_.count("[!] Error: Did not receive 'enter_game_ok' from server.") == 1; },
                       [] { push_quit(); });
             screen.set_frame_hook(steps.hook(20000));
             screen.run();
             EXPECT_TRUE(steps.finished());
         },
         {"[Client] Requesting to enter game with char_id: 11", "[!] Cannot send: failed to reconnect: ",
          "[!] Request timed out", "[!] Error: Did not receive 'enter_game_ok' from server."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t from = lines_.size();
        c.run();
        const std::vector<std::string> printed = lines_.lines_since(from);
        const std::vector<long> at = in_order(printed, c.expected);
        for (std::size_t i = 0; i < at.size(); ++i) EXPECT_GE(at[i], 0) << "\"" << c.expected[i] << "\" missing or out of order";
        for (const std::string& line : c.expected)
            EXPECT_EQ(std::count_if(printed.begin(), printed.end(), [&](const std::string& p) { return p.rfind(line, 0) == 0; }), 1)
                << "\"" << line << "\"";
    }
}

}  // namespace
}  // namespace vd
