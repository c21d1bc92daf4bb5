// The login screen: checks, focus, typing limits, the saved user name and the flow after a login.
#include "core/resource_path.h"
#include "network/game_client.h"
#include "ui/login.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <atomic>

#include <fstream>
#include <sstream>

namespace vd {
namespace {
using namespace vd::test;

std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(LoginChecks, RulesInOrder) {
    struct Case {
        std::string user, pass;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"", "secret1", "Username cannot be empty"},
        {"   ", "", "Username cannot be empty"},
        {"abcde", "", "Username must be at least 6 characters"},
        {"  abcde  ", "secret1", "Username must be at least 6 characters"},  // trimmed first
        {"abcdef", "", "Password cannot be empty"},
        {"abcdef", "     ", "Password cannot be empty"},
        {"abcdef", "12345", "Password must be at least 6 characters"},
        {"abcdef", " 12345 ", "Password must be at least 6 characters"},
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", "123456", std::nullopt},  // six characters, twelve bytes
        {"abcdef", "123456", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(Login::check_login(c.user, c.pass), c.expected) << c.user << "/" << c.pass;
}

class LoginScreen : public UiTest {
protected:
    // A client pointed at a port where nobody listens: the screen never needs the server here.
    GameClient offline_{"127.0.0.1", 1};
};

TEST_F(LoginScreen, SavedUserNameIsTrimmedAndTwelveCharactersStayButCannotGrow) {
    std::ofstream(base() / "client/data/saved_username.txt") << "  longusername\n";
    Login login(window(), offline_);
    EXPECT_EQ(login.username_text(), "longusername");
    push_text("x");
    push_key(SDLK_BACKSPACE);
    push_text("y");  // 11 characters: still not shorter than 10
    push_key(SDLK_ESCAPE);
    EXPECT_TRUE(login.run().empty());
    EXPECT_EQ(login.username_text(), "longusernam");
}

TEST_F(LoginScreen, MissingSavedFileStartsEmptyAndTypingStopsAtTheLimits) {
    Login login(window(), offline_);
    EXPECT_EQ(login.username_text(), "");
    push_text("abcdefghijklmn");  // one event carrying 14 characters
    push_key(SDLK_TAB);
    for (int i = 0; i < 30; ++i) push_text("p");
    push_key(SDLK_ESCAPE);
    login.run();
    EXPECT_EQ(login.username_text(), "abcdefghij");
    EXPECT_EQ(login.password_length(), 22u);
}

TEST_F(LoginScreen, FocusKeysFollowTheKeyboardPosition) {
    Login login(window(), offline_);
    EXPECT_EQ(login.active_field(), "username");
    struct Step {
        SDL_Keycode key;
        const char* expected;
    };
    const Step steps[] = {
        {SDLK_TAB, "password"},   {SDLK_TAB, "username"},  {SDLK_UP, "signup_btn"}, {SDLK_DOWN, "username"},
        {SDLK_DOWN, "password"},  {SDLK_DOWN, "login_btn"},
        {SDLK_TAB, "login_btn"},  // Tab on a button leaves the focus where the keyboard position is
    };
    for (const Step& s : steps) {
        push_key(s.key);
        push_key(SDLK_ESCAPE);
        login.run();
        EXPECT_EQ(login.active_field(), s.expected) << SDL_GetKeyName(s.key);
    }
}

TEST_F(LoginScreen, ClickActivatesWithoutMovingTheKeyboardPosition) {
    Login login(window(), offline_);
    const SDL_Rect* pw = login.layout().rect("password");
    const SDL_Rect* user = login.layout().rect("username");
    ASSERT_TRUE(pw && user);
    push_click(pw->x + 3, pw->y + 3);
    push_text("pw");
    push_key(SDLK_ESCAPE);
    login.run();
    EXPECT_EQ(login.active_field(), "password");
    EXPECT_EQ(login.focus_index(), 0);
    EXPECT_EQ(login.password_length(), 2u);
    // Tab moves on from the keyboard position (username), so it lands on password again.
    push_key(SDLK_TAB);
    push_key(SDLK_ESCAPE);
    login.run();
    EXPECT_EQ(login.active_field(), "password");
    EXPECT_EQ(login.focus_index(), 1);
    // A click outside every field changes nothing; one on the user name's last painted column neither.
    push_click(user->x + user->w, user->y + 1);
    push_key(SDLK_ESCAPE);
    login.run();
    EXPECT_EQ(login.active_field(), "password");
}

TEST_F(LoginScreen, SignupButtonAndWindowCloseEndTheScreen) {
    Login login(window(), offline_);
    const SDL_Rect* signup = login.layout().rect("signup_btn");
    ASSERT_TRUE(signup);
    push_click(signup->x + 2, signup->y + 2);
    EXPECT_EQ(login.run().word, "signup");
    push_key(SDLK_UP);  // keyboard position wraps to signup_btn
    push_key(SDLK_RETURN);
    EXPECT_EQ(login.run().word, "signup");
    push_quit();
    EXPECT_TRUE(login.run().empty());
}

TEST_F(LoginScreen, FieldsAreLaidOutInsideThePictureAtThreeFifthsOfTheHeight) {
    Login login(window(), offline_);
    // The 400 x 300 picture scaled by 480 * 0.6 / 300 and centred in 640 x 480.
    ASSERT_TRUE(login.layout().picture());
    EXPECT_EQ(login.layout().picture()->h, 288);
    EXPECT_EQ(login.layout().picture()->w, 384);
    EXPECT_EQ(login.layout().picture_pos().x, 320 - 192);
    EXPECT_EQ(login.layout().picture_pos().y, 240 - 144);
    for (const char* f : {"username", "password", "signup_btn", "login_btn"}) {
        const SDL_Rect* r = login.layout().rect(f);
        ASSERT_TRUE(r) << f;
        EXPECT_GE(r->x, 128);
        EXPECT_LE(r->x + r->w, 128 + 384);
    }
    // After a window resize the picture is laid out at 0.7 of the new height.
    config().SCREEN_WIDTH = 800;
    config().SCREEN_HEIGHT = 600;
    window().set_mode(800, 600, false);
    login.rescale_ui();
    EXPECT_EQ(login.layout().picture()->h, 420);
    EXPECT_EQ(login.layout().picture()->w, 560);
    EXPECT_EQ(login.layout().picture_pos().x, 400 - 280);
}

// Answers a login with the given characters.
Replies login_answers(Json characters) {
    return [characters](const Json& m) -> std::vector<Json> {
        const std::string action = string_or(m, "action", "");
        if (action == "login")
            return {{{"action", "character_list"}, {"characters", characters}, {"user", {{"id", 7}}}}};
        if (action == "select_character")
            return {{{"action", "enter_game_ok"}, {"player_data", {{"x", 300}, {"y", 400}, {"map_id", 100001}}}}};
        return {};
    };
}

TEST_F(LoginScreen, TrimmedLoginIsSentAndSavedAndLeadsToSelection) {
    LoopbackServer server(answer(login_answers(Json::array({character(11, "Aria"), character(12, "Brom")}))));
    GameClient client("127.0.0.1", server.port());
    client.connect();
    Login login(window(), client);
    StepScript steps;
    steps.then("Login", [] {
             push_text("  hero01  ");
             push_key(SDLK_TAB);
             push_text("sesame99");
             push_key(SDLK_RETURN);  // Return in the password field logs in
         })
        .then("CharacterSelection", [] { push_key(SDLK_RETURN); })  // slot0 is active: select it
        .then("CharacterSelection", [] {
            // From slot0, Up three times reaches start_btn (return_btn, delete_btn, start_btn).
            push_key(SDLK_UP);
            push_key(SDLK_UP);
            push_key(SDLK_UP);
            push_key(SDLK_RETURN);
        });
    login.set_frame_hook(steps.hook());
    ScreenResult result = login.run();
    ASSERT_TRUE(result.has_record());
    EXPECT_EQ((*result.record)["id"], 11);
    EXPECT_EQ((*result.record)["x"], 300);
    EXPECT_TRUE(login.logged_in());
    EXPECT_EQ(login.characters().size(), 2u);

    const auto logins = received(server, "login");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0]["data"]["username"], "hero01");
    EXPECT_EQ(logins[0]["data"]["password"], "sesame99");
    EXPECT_EQ(read_file(base() / "client/data/saved_username.txt"), "hero01");
    EXPECT_EQ(lines_.count("Login clicked: hero01"), 1u);
    EXPECT_FALSE(any_line_contains(lines_, "sesame99"));
}

TEST_F(LoginScreen, EmptyCharacterListOpensCreationAndEscapeComesBackLoggedIn) {
    LoopbackServer server(answer(login_answers(Json::array())));
    GameClient client("127.0.0.1", server.port());
    client.connect();
    Login login(window(), client);
    int creation_frames = 0, selection_frames = 0;
    StepScript steps;
    steps.then("Login", [] {
             push_text("hero01");
             push_key(SDLK_DOWN);
             push_text("sesame99");
             push_key(SDLK_DOWN);
             push_key(SDLK_RETURN);  // on login_btn
         })
        .then("CharacterCreation", [] { push_key(SDLK_ESCAPE); })
        .then("Login", [] { push_key(SDLK_ESCAPE); });
    login.set_frame_hook([&, inner = steps.hook()](std::string_view screen) {
        creation_frames += screen == "CharacterCreation";
        selection_frames += screen == "CharacterSelection";
        inner(screen);
    });
    EXPECT_TRUE(login.run().empty());
    EXPECT_TRUE(steps.finished());
    EXPECT_EQ(creation_frames, 1);
    EXPECT_EQ(selection_frames, 0);
    EXPECT_TRUE(login.logged_in());
    EXPECT_TRUE(login.characters().empty());
}

TEST_F(LoginScreen, ReturnFromSelectionGivesMenu) {
    LoopbackServer server(answer(login_answers(Json::array({character(11, "Aria")}))));
    GameClient client("127.0.0.1", server.port());
    client.connect();
    Login login(window(), client);
    StepScript steps;
    steps.then("Login", [] {
             push_text("hero01");
             push_key(SDLK_TAB);
             push_text("sesame99");
             push_key(SDLK_RETURN);
         })
        .then("CharacterSelection", [] {
            push_key(SDLK_UP);  // from slot0 back to return_btn
            push_key(SDLK_RETURN);
        });
    login.set_frame_hook(steps.hook());
    EXPECT_EQ(login.run().word, "menu");
}

TEST_F(LoginScreen, RefusedLoginPrintsTheReasonAndKeepsTheTexts) {
    int attempt = 0;
    LoopbackServer server(answer([&attempt](const Json& m) -> std::vector<Json> {
        if (string_or(m, "action", "") != "login") return {};
        if (attempt++ == 0) return {{{"action", "login_failed"}, {"reason", "Wrong password"}}};
        return {{{"action", "login_failed"}}};
    }));
    GameClient client("127.0.0.1", server.port());
    client.connect();
    Login login(window(), client);
    // The connection's login call waits its 5 seconds for a character list that never comes; the
    // screen shows the refusal as soon as its handler has it.
    push_text("hero01");
    push_key(SDLK_TAB);
    push_text("sesame99");
    push_key(SDLK_RETURN);
    StepScript steps;
    steps.then("Login", [&] { return !login.message().empty(); }, [] { push_key(SDLK_ESCAPE); });
    login.set_frame_hook(steps.hook());
    EXPECT_TRUE(login.run().empty());
    EXPECT_EQ(login.message().text(), "Login failed: Wrong password");
    EXPECT_EQ(lines_.count("[!] Request timed out"), 0u);  // shown long before the connection's wait ends
    // Printed once that wait has ended, after its own lines.
    for (int i = 0; i < 400 && lines_.count("Login failed: Wrong password") == 0; ++i) SDL_Delay(25);
    EXPECT_EQ(lines_.count("Login failed: Wrong password"), 1u);
    const std::vector<std::string> printed = lines_.lines();
    const auto at = [&](const std::string& line) { return std::find(printed.begin(), printed.end(), line) - printed.begin(); };
    EXPECT_LT(at("[DEBUG] Login failed for hero01"), at("Login failed: Wrong password"));
    EXPECT_FALSE(login.logged_in());
    EXPECT_EQ(login.username_text(), "hero01");
    EXPECT_EQ(login.password_length(), 8u);
    EXPECT_FALSE(std::filesystem::exists(base() / "client/data/saved_username.txt"));
    EXPECT_FALSE(any_line_contains(lines_, "sesame99"));
}

TEST_F(LoginScreen, ReplyArrivingBetweenRunsIsHandledAtTheNextRunAndReasonDefaultsToUnknown) {
    LoopbackServer server;
    GameClient client("127.0.0.1", server.port());
    client.connect();
    ASSERT_TRUE(server.wait_for_connections(1));
    Login login(window(), client);
    server.send_line(0, R"({"action":"login_failed"})");
    for (int i = 0; i < 200 && client.queued_messages() == 0; ++i) SDL_Delay(5);
    ASSERT_EQ(client.queued_messages(), 1u);
    EXPECT_EQ(lines_.count("Login failed: Unknown"), 0u);
    push_key(SDLK_ESCAPE);
    login.run();
    EXPECT_EQ(lines_.count("Login failed: Unknown"), 1u);
}

// Play (or any other screen) puts its own handler on the connection; when the login screen shows again
// its replies must reach it again, or a player whose characters are all gone could never get past it.
// The server's reason is printed made harmless.
TEST_F(LoginScreen, ShownAgainItTakesItsRepliesAgain) {
    LoopbackServer server;
    GameClient client("127.0.0.1", server.port());
    client.connect();
    ASSERT_TRUE(server.wait_for_connections(1));
    Login login(window(), client);
    std::atomic<int> taken_elsewhere{0};
    client.set_on_message([&](const Message&) { ++taken_elsewhere; });  // as the game loop does
    int frames = 0;
    login.set_frame_hook([&](std::string_view) {
        if (frames++ == 0) server.send_line(0, R"({"action":"login_failed","reason":"Bad\u001b[2J\npass"})");
        if (lines_.count_prefix("Login failed: ") > 0 || frames > 600) push_key(SDLK_ESCAPE);
    });
    login.run();
    EXPECT_EQ(lines_.count("Login failed: Bad?[2J?pass"), 1u);
    EXPECT_EQ(taken_elsewhere.load(), 0);
}

TEST_F(LoginScreen, InvalidInputIsNotSent) {
    LoopbackServer server(answer(login_answers(Json::array())));
    GameClient client("127.0.0.1", server.port());
    client.connect();
    Login login(window(), client);
    push_text("hero");
    push_key(SDLK_RETURN);
    push_key(SDLK_ESCAPE);
    login.run();
    EXPECT_EQ(lines_.count("Username must be at least 6 characters"), 1u);
    EXPECT_EQ(login.message().text(), "Username must be at least 6 characters");
    EXPECT_TRUE(received(server, "login").empty());
    // A change to the input takes the message away.
    push_text("s");
    push_key(SDLK_ESCAPE);
    login.run();
    EXPECT_TRUE(login.message().empty());
}

TEST(SavedUsername, WriteCreatesTheFolderAndHoldsOnlyTheTrimmedName) {
    const auto dir = std::filesystem::temp_directory_path() / ("valdrenn_saved_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string previous = resource_base();
    set_resource_base(dir.string());
    Login::save_username("  hero01 \n");
    EXPECT_EQ(read_file(dir / "client/data/saved_username.txt"), "hero01");
    EXPECT_EQ(Login::read_saved_username(), "hero01");
    // A folder where the file should be: the write fails with its line, the read gives "".
    std::filesystem::remove(dir / "client/data/saved_username.txt");
    std::filesystem::create_directories(dir / "client/data/saved_username.txt");
    {
        LineCapture lines;
        Login::save_username("hero02");
        EXPECT_EQ(lines.count_prefix("Failed to save username: "), 1u);
    }
    EXPECT_EQ(Login::read_saved_username(), "");
    set_resource_base(previous);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vd
