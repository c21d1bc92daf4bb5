// The account creation form: its rules, its focus, its limits and its worker against a loopback server.
#include "network/game_client.h"
#include "support/full_backlog.h"
#include "ui/user_creation.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace vd {
namespace {
using namespace vd::test;

// A form that passes every rule. Each case below changes one field of it, so a failure can only
// come from the rule for that field.
UserCreation::Form valid_form() {
    return {{"first_name", "Ada"},       {"last_name", "Lovelace"},  {"username", "ada_1815"},
            {"email", "ada@engine.uk"},  {"password", "analytical"}, {"confirm_password", "analytical"}};
}

// validate returns the message of the first rule a form breaks, or nullopt when it breaks none.
// Within the username, length is checked before shape, so "abcde" gets the 6-character message
// even though the shape rule accepts 3 to 12.
TEST(SignupRules, FirstFailingRuleWins) {
    struct Case {
        const char* field;
        std::string value;
        // nullopt where the changed value passes every rule.
        std::optional<std::string> expected;
    };
    // By these cases, text after a valid address is accepted. A second "@", an empty part before
    // the "@", or a value ending in "." is refused.
    const Case cases[] = {
        {"first_name", "   ", "First/Last name cannot be empty"},
        {"last_name", "", "First/Last name cannot be empty"},
        {"username", "", "Username must be at least 6 characters"},
        {"username", "abcde", "Username must be at least 6 characters"},  // 3-5 fail the length rule first
        {"username", "  abcdef  ", std::nullopt},                          // trimmed
        {"username", "abc def", "Username must be 3-12 chars, letters/numbers/_ only"},
        {"username", "abcdef-1", "Username must be 3-12 chars, letters/numbers/_ only"},
        {"username", "abcdefghijklm", "Username must be 3-12 chars, letters/numbers/_ only"},
        {"username", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", "Username must be 3-12 chars, letters/numbers/_ only"},
        {"username", "Abc_123456_Z", std::nullopt},
        {"email", "", "Invalid email"},
        {"email", "a@b.c", std::nullopt},
        {"email", "a@b.c and more text", std::nullopt},
        {"email", "a@bc", "Invalid email"},       // no "." after the "@"
        {"email", "a@.bc", "Invalid email"},      // the only "." right after the "@"
        {"email", "@b.c", "Invalid email"},
        {"email", "a@b.", "Invalid email"},
        {"email", "a@b.@", "Invalid email"},
        {"email", "a@@b.c", "Invalid email"},
        {"email", "a@b@c.d", "Invalid email"},
        {"email", "a.b@c.d.e", std::nullopt},
        {"password", "", "Password must be at least 6 characters"},
        {"password", "12345", "Password must be at least 6 characters"},
    };
    // Each case starts from a fresh valid form, so one case's value never leaks into the next.
    for (const Case& c : cases) {
        UserCreation::Form form = valid_form();
        form[c.field] = c.value;
        // Setting the confirmation to the same value keeps the match rule from answering, so these
        // cases reach the length rule alone.
        if (std::string(c.field) == "password") form["confirm_password"] = c.value;
        // The streamed field and value name the failing case, since every case shares this one
        // assertion.
        EXPECT_EQ(UserCreation::validate(form), c.expected) << c.field << " = '" << c.value << "'";
    }
    // Six blanks meet the 6-character password rule, while a name made of blanks fails once
    // trimmed.
    UserCreation::Form spaces = valid_form();
    spaces["password"] = spaces["confirm_password"] = "      ";  // six blanks: passwords are not trimmed
    EXPECT_EQ(UserCreation::validate(spaces), std::nullopt);
    // A single trailing space in the confirmation breaks the match, because neither password is
    // trimmed before the comparison.
    UserCreation::Form mismatch = valid_form();
    mismatch["confirm_password"] = "analytical ";
    EXPECT_EQ(UserCreation::validate(mismatch), std::optional<std::string>("Passwords do not match"));
}

TEST(SignupRules, MessageTrimsNamesButNotPasswordsAndTheLineLeavesPasswordsOut) {
    UserCreation::Form form = valid_form();
    form["first_name"] = "  Ada ";
    form["email"] = " ada@engine.uk ";
    form["password"] = form["confirm_password"] = " analytical ";
    // The names and email arrive trimmed in the message, while both passwords keep their spaces as
    // typed.
    const Json m = UserCreation::signup_message(form);
    EXPECT_EQ(m["action"], "signup");
    EXPECT_EQ(m["data"]["first_name"], "Ada");
    EXPECT_EQ(m["data"]["email"], "ada@engine.uk");
    EXPECT_EQ(m["data"]["password"], " analytical ");
    EXPECT_EQ(m["data"]["confirm_password"], " analytical ");
    // The expected key order is not alphabetical, so this passes only if the data object keeps the
    // order the fields were inserted in.
    std::vector<std::string> keys;
    for (auto it = m["data"].begin(); it != m["data"].end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"first_name", "last_name", "username", "email", "password",
                                              "confirm_password"}));
    // The log line starts with the sending prefix and shows the username, but neither the word
    // "password" nor its value appears in it.
    const std::string line = UserCreation::sending_line(m);
    EXPECT_EQ(line.rfind("[\u2192] Sending signup data:", 0), 0u);
    EXPECT_NE(line.find("ada_1815"), std::string::npos);
    EXPECT_EQ(line.find("analytical"), std::string::npos);
    EXPECT_EQ(line.find("password"), std::string::npos);
}

class SignupScreen : public UiTest {
protected:
    GameClient offline_{"127.0.0.1", 1};
};

// A click gives a field focus and a later run() keeps it. Tab from email then lands on last_name.
TEST_F(SignupScreen, ClickOnEmailThenTabGoesToLastName) {
    UserCreation form(window(), offline_);
    const SDL_Rect* email = form.layout().rect("email");
    ASSERT_TRUE(email);
    push_click(email->x + 4, email->y + 4);
    push_key(SDLK_ESCAPE);
    form.run();
    EXPECT_EQ(form.active_field(), "email");
    push_key(SDLK_TAB);
    push_key(SDLK_ESCAPE);
    form.run();
    EXPECT_EQ(form.active_field(), "last_name");
}

// The picture's own size and position come first, since every rectangle is placed relative to it.
TEST_F(SignupScreen, RectanglesGrowByOnePixelAroundThePaintedAreas) {
    UserCreation form(window(), offline_);
    // The 400 x 600 picture at the window's height: factor 0.8, 320 x 480 at x 160.
    ASSERT_TRUE(form.layout().picture());
    EXPECT_EQ(form.layout().picture()->w, 320);
    EXPECT_EQ(form.layout().picture_pos().x, 160);
    const SDL_Rect* first = form.layout().rect("first_name");
    ASSERT_TRUE(first);
    // Source columns 80..319 scale to 64..255 and rows 60..99 to 48..79 (nearest pixel).
    EXPECT_EQ(first->x, 160 + 64 - 1);
    EXPECT_EQ(first->w, 255 - 64 + 2);
    EXPECT_EQ(first->y, 48 - 1);
    EXPECT_EQ(first->h, 79 - 48 + 2);
    // Eight rectangles, as many as the six text fields plus the two buttons.
    EXPECT_EQ(form.layout().fields_rects().size(), 8u);
}

// Backspace after "L" leaves last_name empty. The username keeps 12 of the 16 letters and the
// email 22 of the 30 characters.
TEST_F(SignupScreen, LimitsTabOrderAndReturnOnATextFieldDoesNotSubmit) {
    UserCreation form(window(), offline_);
    push_text("Ada");
    push_key(SDLK_TAB);
    push_text("L");
    push_key(SDLK_BACKSPACE);
    push_key(SDLK_TAB);
    push_text("abcdefghijklmnop");  // user name: 12 at most
    push_key(SDLK_TAB);
    for (int i = 0; i < 30; ++i) push_text("e");
    push_key(SDLK_RETURN);
    push_key(SDLK_UP);  // the arrows do nothing here
    push_key(SDLK_ESCAPE);
    // Leaving with Escape returns nullopt, as does any run that submits nothing.
    EXPECT_EQ(form.run(), std::nullopt);
    EXPECT_EQ(form.text_values().at("first_name"), "Ada");
    EXPECT_EQ(form.text_values().at("last_name"), "");
    EXPECT_EQ(form.text_values().at("username"), "abcdefghijkl");
    EXPECT_EQ(form.text_values().at("email"), std::string(22, 'e'));
    EXPECT_EQ(form.active_field(), "email");
    // No worker and no validation line, so Return on a text field neither checks nor sends.
    EXPECT_EQ(form.running_workers(), 0);
    EXPECT_EQ(lines_.count_prefix("[!] Validation failed"), 0u);
    // Tab wraps through the two buttons back to the first field.
    for (int i = 0; i < 5; ++i) push_key(SDLK_TAB);
    // From email, the five Tabs pass the two password fields and the two buttons, then wrap to
    // first_name.
    push_key(SDLK_ESCAPE);
    form.run();
    EXPECT_EQ(form.active_field(), "first_name");
}

// Six values with a Tab after each leave focus on sign_up_btn, so a following Return submits.
void type_valid_form() {
    const char* texts[] = {"Ada", "Lovelace", "ada_1815", "ada@engine.uk", "analytical", "analytical"};
    for (const char* t : texts) {
        push_text(t);
        push_key(SDLK_TAB);
    }
}

TEST_F(SignupScreen, AcceptedSignupReturnsLoginAndPutsTheOldHandlerBack) {
    // The server answers a signup with signup_ok and ignores every other action.
    LoopbackServer server(answer([](const Json& m) -> std::vector<Json> {
        if (string_or(m, "action", "") == "signup") return {{{"action", "signup_ok"}}};
        return {};
    }));
    GameClient client("127.0.0.1", server.port());  // not connected: the worker connects
    // Counts the messages that reach the handler set before the form existed.
    std::atomic<int> passed_on{0};
    client.set_on_message([&passed_on](const Message&) { ++passed_on; });
    UserCreation form(window(), client);
    // The callback runs on frame 0 of the UserCreation screen, so the events are queued only once
    // the form is running.
    FrameScript script;
    script.on("UserCreation", 0, [] {
        type_valid_form();
        push_key(SDLK_RETURN);  // on sign_up_btn
    });
    form.set_frame_hook(script.hook());
    // An accepted signup makes run() return "login" with no Escape pushed.
    EXPECT_EQ(form.run(), std::optional<std::string>("login"));
    const auto sent = received(server, "signup");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["data"]["username"], "ada_1815");
    EXPECT_EQ(sent[0]["data"]["password"], "analytical");
    // The worker announced its connect exactly once, and no log line carries the password.
    EXPECT_EQ(lines_.count("[*] Connecting to server..."), 1u);
    EXPECT_EQ(lines_.count("[+] Account created successfully!"), 1u);
    EXPECT_FALSE(any_line_contains(lines_, "analytical"));
    // The worker may still be finishing after run() returns. This polls for up to 5 s (500 x 10
    // ms).
    for (int i = 0; i < 500 && form.running_workers() > 0; ++i) SDL_Delay(10);
    EXPECT_EQ(form.running_workers(), 0);
    // The handler of before is back: a later message reaches it.
    const int before = passed_on.load();
    // A ping sent after the signup must reach the earlier handler, which shows the form's handler
    // has been removed. This polls for up to 1 s.
    server.send_line(0, R"({"action":"ping"})");
    for (int i = 0; i < 200 && passed_on.load() == before; ++i) SDL_Delay(5);
    EXPECT_EQ(passed_on.load(), before + 1);
}

TEST_F(SignupScreen, RefusalStaysOnTheFormAndOtherMessagesReachThePreviousHandler) {
    // "news" comes before the refusal. It must pass to the earlier handler, while signup_failed
    // shows its reason on the form.
    LoopbackServer server(answer([](const Json& m) -> std::vector<Json> {
        if (string_or(m, "action", "") == "signup")
            return {{{"action", "news"}}, {{"action", "signup_failed"}, {"reason", "Username taken"}}};
        return {};
    }));
    GameClient client("127.0.0.1", server.port());
    client.connect();
    std::atomic<int> passed_on{0};
    client.set_on_message([&passed_on](const Message& m) {
        if (string_or(m, "action", "") == "news") ++passed_on;
    });
    UserCreation form(window(), client);
    FrameScript script;
    script.on("UserCreation", 0, [] {
        type_valid_form();
        push_key(SDLK_RETURN);
    });
    // Escape is pushed once, on the first frame where the refusal line appears. The flag keeps
    // later frames from pushing more.
    std::atomic<bool> refused{false};
    form.set_frame_hook([&, inner = script.hook()](std::string_view screen) {
        inner(screen);
        if (!refused && lines_.count("[!] Signup failed: Username taken") == 1) {
            refused = true;
            push_key(SDLK_ESCAPE);
        }
    });
    // The refused form stays open until Escape, so run() returns nullopt and the typed username is
    // kept.
    EXPECT_EQ(form.run(), std::nullopt);
    EXPECT_TRUE(refused);
    EXPECT_EQ(passed_on.load(), 1);
    EXPECT_EQ(form.text_values().at("username"), "ada_1815");
    // Waits up to 7 s (700 x 10 ms) for the worker before the client and server go out of scope.
    for (int i = 0; i < 700 && form.running_workers() > 0; ++i) SDL_Delay(10);  // its request times out
}

// Leaving the game while the sign-up worker waits destroys the connection under it: the connection
// wakes the worker and waits for it, so the worker never touches a destroyed connection. The worker
// may wait for its reply or, with no connection yet, in a connect that never completes.
TEST_F(SignupScreen, TheWorkerNeverOutlivesTheConnection) {
    struct Case {
        const char* what;
        bool connected;
    };
    for (const Case& c : {Case{"waiting for its reply", true}, Case{"waiting in its connect", false}}) {
        LoopbackServer server;  // takes the request and never answers
        // A listener whose backlog is full, so a connect to its port does not complete on systems
        // that honour the backlog.
        test::FullBacklog unanswered;
        if (!c.connected && !unanswered.full()) GTEST_SKIP() << "this system completes connects past the backlog";
        auto client = std::make_unique<GameClient>("127.0.0.1", c.connected ? server.port() : unanswered.port());
        if (c.connected) client->connect();
        UserCreation form(window(), *client);
        FrameScript script;
        script.on("UserCreation", 0, [] {
            type_valid_form();
            push_key(SDLK_RETURN);  // on sign_up_btn
        });
        form.set_frame_hook([&, inner = script.hook()](std::string_view screen) {
            inner(screen);
            // Escape comes once the worker is blocked. With a connection, that is when the server
            // has a line; without one, it is when the connect message is logged.
            const bool waiting = c.connected ? !server.all_lines().empty() : lines_.count("[*] Connecting to server...") > 0;
            if (waiting) push_key(SDLK_ESCAPE);
        });
        EXPECT_EQ(form.run(), std::nullopt) << c.what;
        // Leaving the form does not end the worker, which still waits.
        ASSERT_EQ(form.running_workers(), 1) << c.what;  // still waiting
        // Gives the worker time to settle into its wait before the connection is destroyed.
        SDL_Delay(200);
        const Uint32 start = SDL_GetTicks();
        // Destroying the client must wake the worker and wait for it. The worker count is zero
        // right after reset, and the whole step takes under 2 s.
        client.reset();
        EXPECT_EQ(form.running_workers(), 0) << c.what;
        EXPECT_LT(SDL_GetTicks() - start, 2000u) << c.what;
    }
}

// Frame 0 types only a first name and clicks sign up, which fails validation locally. Frame 1
// clicks cancel, which returns "login".
TEST_F(SignupScreen, CancelSendsNothingAndInvalidInputStaysLocal) {
    LoopbackServer server;
    GameClient client("127.0.0.1", server.port());
    client.connect();
    UserCreation form(window(), client);
    const SDL_Rect* sign_up = form.layout().rect("sign_up_btn");
    const SDL_Rect* cancel = form.layout().rect("cancel_btn");
    ASSERT_TRUE(sign_up && cancel);
    FrameScript script;
    script.on("UserCreation", 0, [sign_up] {
        push_text("Ada");
        push_click(sign_up->x + 3, sign_up->y + 3);  // no last name
    });
    script.on("UserCreation", 1, [cancel] { push_click(cancel->x + 3, cancel->y + 3); });
    form.set_frame_hook(script.hook());
    EXPECT_EQ(form.run(), std::optional<std::string>("login"));
    // Polls for up to 1 s (200 x 5 ms) in case a worker had started.
    for (int i = 0; i < 200 && form.running_workers() > 0; ++i) SDL_Delay(5);
    EXPECT_EQ(lines_.count("[!] Validation failed: First/Last name cannot be empty"), 1u);
    // The server received no line, so neither the failed check nor cancel sent anything.
    EXPECT_TRUE(server.all_lines().empty());
}

}  // namespace
}  // namespace vd
