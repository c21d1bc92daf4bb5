// The account and character flow over loopback, driven by the client's own GameClient.
#include "common/print_line.h"
#include "server/db/database.h"
#include "server_fixture.h"
#include "support/loopback_server.h"

#include <asio.hpp>

#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

namespace vd::test {
namespace {

// Every test in this suite begins with a server already listening. A test that needs other options
// stops it, changes `options` and starts it again, as the periodic-save test does.
class AccountProtocol : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        start_server();
    }
};

// One client walks signup, login, the name check, creation, the case-blind duplicate check, a
// fresh login on a second connection, entering and deletion. The test checks the shape of each
// reply along the way.
TEST_F(AccountProtocol, WholeFlowFromSignupToEnteringAndDeleting) {
    auto c = connect();
    // Waiting for either outcome lets a refusal show up as a wrong action value rather than as a
    // missing reply.
    auto signup = ask_any(*c, Json{{"action", "signup"}, {"data", signup_data("ada_l01", "ada@example.org")}}, {"signup_ok", "signup_failed"});
    ASSERT_TRUE(signup);
    EXPECT_EQ(signup->value("action", ""), "signup_ok");

    // The client's own `login` sends the request and hands back the reply, which for a good
    // password is the character list.
    auto list = c->login("ada_l01", "secret1");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->value("action", ""), "character_list");
    EXPECT_TRUE((*list)["user"]["id"].is_number_integer());
    EXPECT_TRUE((*list)["characters"].is_array());
    EXPECT_TRUE((*list)["characters"].empty());
    EXPECT_TRUE(c->logged_in());

    auto valid = ask(*c, Json{{"action", "check_name"}, {"data", {{"name", "Ada"}}}}, "name_valid");
    ASSERT_TRUE(valid);
    EXPECT_EQ((*valid)["ok"], true);

    // The helper returns the stored character record, and the lines below check the fields the
    // selection screen and the game read from it.
    const Json record = create_character(*c, "Ada");
    ASSERT_TRUE(record["id"].is_number_integer());
    EXPECT_EQ(record["name"], "Ada");
    EXPECT_EQ(record["appearance"]["gender"], "Female");
    EXPECT_TRUE(record["appearance"]["hair"].is_null());
    // Streaming the key into the failure message names which stat was missing or not numeric.
    for (const char* key : {"Level", "HP", "MP", "STR", "DEX", "INT", "END", "VIT", "ATT", "DEF", "ATT_SPD", "SPD", "JMP", "GRAVITY"})
        EXPECT_TRUE(record["stats"][key].is_number()) << key;
    EXPECT_TRUE(record["x"].is_number());
    EXPECT_TRUE(record["y"].is_number());
    EXPECT_EQ(record["map_id"], 100001);

    // "ADA" differs from "Ada" only in letter case yet is reported taken, so the name check
    // ignores case.
    auto taken = ask(*c, Json{{"action", "check_name"}, {"data", {{"name", "ADA"}}}}, "name_valid");
    ASSERT_TRUE(taken);
    EXPECT_EQ((*taken)["ok"], false);
    EXPECT_EQ((*taken)["reason"], "Name is already taken");

    // A new login lists the character with everything the selection screen and the player read.
    auto again = connect();
    // The listing comes from a second connection, so it reflects what the server stored rather
    // than anything held for the first session.
    auto relist = again->login("ada_l01", "secret1");
    ASSERT_TRUE(relist);
    ASSERT_EQ((*relist)["characters"].size(), 1u);
    EXPECT_EQ((*relist)["characters"][0]["id"], record["id"]);
    EXPECT_EQ((*relist)["characters"][0]["stats"], record["stats"]);

    // The trailing 10 gives the enter reply a longer wait than the other requests in this test.
    auto entered = ask(*again, Json{{"action", "select_character"}, {"data", {{"char_id", record["id"]}}}}, "enter_game_ok", 10);
    ASSERT_TRUE(entered);
    ASSERT_EQ(entered->value("action", ""), "enter_game_ok");
    const Json& pd = (*entered)["player_data"];
    EXPECT_EQ(pd["id"], record["id"]);
    EXPECT_EQ(pd["x"], record["x"]);
    EXPECT_EQ(pd["y"], record["y"]);
    EXPECT_EQ(pd["map_id"], 100001);
    EXPECT_TRUE((*entered)["enemies"].is_array());

    // The deletion is asked for by the connection that is in the world with this character.
    auto deleted = again->delete_character(record["id"]);
    ASSERT_TRUE(deleted);
    EXPECT_EQ(deleted->value("action", ""), "delete_character_ok");
    // A third, fresh login shows the deletion stuck.
    auto after = connect()->login("ada_l01", "secret1");
    ASSERT_TRUE(after);
    EXPECT_TRUE((*after)["characters"].empty());
}

// A deletion is written behind the character's queued writes and answered once written; until then
// no request finds the character (an entry meanwhile would play a character whose row goes away).
TEST_F(AccountProtocol, ACharacterBeingDeletedCannotBeEnteredMeanwhile) {
    // `new_account` yields a client that can create characters at once, so it is already logged
    // in.
    auto c = new_account("deleter1");
    const Json record = create_character(*c, "Doomed");
    {
        // This trigger makes every DELETE on characters abort, so the server's deletion write
        // fails and is retried. The scope closes this database handle right away.
        Database db(options.db_path);
        db.prepare("CREATE TRIGGER no_delete BEFORE DELETE ON characters BEGIN SELECT RAISE(ABORT, 'injected fault'); END")
            .run();
    }
    // The capture starts before the request is sent, so the retry line cannot slip past it.
    LineCapture lines;
    c->send_json(Json{{"action", "delete_character"}, {"data", {{"char_id", record["id"]}}}});
    // Seeing the retry line proves the deletion is queued and its row still exists while the next
    // request is made.
    ASSERT_TRUE(wait_until([&] { return lines.count_prefix("[Server] Save failed, trying again: the deletion") > 0; }));
    // Asking for either outcome lets a wrongful `enter_game_ok` fail the message check instead of
    // timing out.
    auto entered = ask_any(*c, Json{{"action", "select_character"}, {"data", {{"char_id", record["id"]}}}},
                           {"enter_game_ok", "error"});
    ASSERT_TRUE(entered);
    EXPECT_EQ(entered->value("message", ""), "Character not found");
    {
        Database db(options.db_path);
        // With the trigger gone, the next retry of the deletion can succeed.
        db.prepare("DROP TRIGGER no_delete").run();
    }
    // The confirmation arrives only after the write finally succeeds; the 10 allows for the
    // retries before it.
    auto deleted = expect(*c, "delete_character_ok", 10);
    ASSERT_TRUE(deleted);
    EXPECT_EQ((*deleted)["char_id"], record["id"]);
    auto after = connect()->login("deleter1", "secret1");
    ASSERT_TRUE(after);
    EXPECT_TRUE((*after)["characters"].empty());
}

// Each refusal must carry the exact reason the signup screen shows.
TEST_F(AccountProtocol, SignupRefusalsCarryTheirReasons) {
    auto c = connect();
    // This first account supplies the name and email that the "taken" cases collide with.
    auto first = ask_any(*c, Json{{"action", "signup"}, {"data", signup_data("taken_1", "taken@example.org")}}, {"signup_ok", "signup_failed"});
    ASSERT_TRUE(first);
    ASSERT_EQ(first->value("action", ""), "signup_ok");
    struct Case {
        const char* field;
        Json value;
        const char* reason;
    };
    // Each case breaks one field of otherwise valid data. A 5-letter username gets the at-least-6
    // reason, while a 13-letter one gets the 3-12 reason. A name of blanks counts as empty, but a
    // confirmation with one trailing blank does not match. A number where a string belongs counts
    // as a missing field.
    const std::vector<Case> cases = {
        {"first_name", "   ", "First/Last name cannot be empty"},
        {"username", "abcde", "Username must be at least 6 characters"},
        {"username", "abcdefghijklm", "Username must be 3-12 chars, letters/numbers/_ only"},
        {"username", "bad name", "Username must be 3-12 chars, letters/numbers/_ only"},
        {"email", "no-at-sign.org", "Invalid email"},
        {"email", "a@.org", "Invalid email"},
        {"email", "a@b", "Invalid email"},
        {"password", "12345", "Password must be at least 6 characters"},
        {"confirm_password", "secret1 ", "Passwords do not match"},
        {"username", "TAKEN_1", "Username already taken"},
        {"email", "Taken@Example.org", "Email already registered"},
        {"password", 123456, "Missing fields"},
    };
    for (const Case& k : cases) {
        // The data is rebuilt each pass so only one field differs. If any case were accepted,
        // "fresh_user" would exist and every later case would be refused as taken instead.
        Json data = signup_data("fresh_user", "fresh@example.org");
        data[k.field] = k.value;
        auto reply = ask_any(*c, Json{{"action", "signup"}, {"data", data}}, {"signup_ok", "signup_failed"});
        ASSERT_TRUE(reply) << k.field;
        EXPECT_EQ(reply->value("action", ""), "signup_failed") << k.field << " " << k.value.dump();
        EXPECT_EQ(reply->value("reason", ""), k.reason) << k.field << " " << k.value.dump();
    }
    // The client's edge: trailing text after a well-formed start passes, and a six-blank password too.
    Json odd = signup_data("odd_one", "a@b.c and more");
    // The chained assignment sets both fields to six blanks, so the match check passes and only
    // the length rule decides.
    odd["password"] = odd["confirm_password"] = "      ";
    auto ok = ask_any(*c, Json{{"action", "signup"}, {"data", odd}}, {"signup_ok", "signup_failed"});
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->value("action", ""), "signup_ok");
}

// Five wrong passwords lock the name. The lock holds even against the right password and
// regardless of letter case.
TEST_F(AccountProtocol, LoginRefusalsAndTheLockoutAfterFiveFailures) {
    new_account("bob_smith");
    auto c = connect();
    auto login = [&](const std::string& user, const std::string& pass) {
        return ask_any(*c, Json{{"action", "login"}, {"data", {{"username", user}, {"password", pass}}}}, {"character_list", "login_failed"});
    };
    // An unknown name gets the same reason as a wrong password, so a reply never tells which part
    // was wrong.
    auto unknown = login("nobody_here", "secret1");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->value("action", ""), "login_failed");
    EXPECT_EQ(unknown->value("reason", ""), "Invalid username or password");

    for (int i = 0; i < 5; ++i) {
        // Each attempt uses a different wrong password; `i` runs 0 to 4, five failures in all.
        auto wrong = login("bob_smith", "wrong-" + std::to_string(i));
        ASSERT_TRUE(wrong);
        EXPECT_EQ(wrong->value("action", ""), "login_failed");
    }
    // Locked for a minute, even with the right password, and for the name in any letter case.
    auto locked = login("BOB_SMITH", "secret1");
    ASSERT_TRUE(locked);
    EXPECT_EQ(locked->value("action", ""), "login_failed");
    EXPECT_EQ(locked->value("reason", ""), "Too many failed attempts; try again in a minute");
    // Another account is not affected.
    new_account("carol_k");
}

// Names go through `check_name` one by one, then through `create_character`, which must refuse
// what the check refuses.
TEST_F(AccountProtocol, NamesFollowTheCreationScreensRules) {
    auto c = new_account("namer_01");
    create_character(*c, "Existing");
    struct Case {
        Json name;
        bool ok;
    };
    // Length counts characters, not bytes: "Ab" (2) fails, "Abc" (3) and a 12-letter name pass,
    // and 13 fails. "Zoë" and the four Japanese characters pass. "existing" fails against
    // "Existing" by case alone, and the number 42 fails for not being a string.
    const std::vector<Case> cases = {
        {"Ab", false},           {"Abc", true},         {"Abcdefghijkl", true}, {"Abcdefghijklm", false},
        {"Two Words", false},    {"Dash-ed", false},    {"Zoë", true},          {"existing", false},
        {"", false},             {42, false},           {"名前です", true},       {"a\nb", false},
    };
    for (const Case& k : cases) {
        auto reply = ask(*c, Json{{"action", "check_name"}, {"data", {{"name", k.name}}}}, "name_valid");
        ASSERT_TRUE(reply) << k.name.dump();
        EXPECT_EQ((*reply)["ok"], k.ok) << k.name.dump();
        // A refusal must also carry a reason the screen can show.
        if (!k.ok) {
            EXPECT_TRUE((*reply)["reason"].is_string()) << k.name.dump();
        }
    }
    // create_character applies the same rules; an unsafe hair folder name is refused too.
    auto bad = ask(*c, Json{{"action", "create_character"}, {"data", {{"name", "No Space"}, {"gender", "Male"}}}}, "character_created");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->value("status", ""), "error");
    // The hair value is a path that climbs out of its folder, and creation must refuse it.
    auto hair = ask(*c, Json{{"action", "create_character"},
                             {"data", {{"name", "Hairy"}, {"gender", "Male"}, {"hair", "../../etc"}}}}, "character_created");
    ASSERT_TRUE(hair);
    EXPECT_EQ(hair->value("status", ""), "error");
}

// Every listed action must be turned away with "Not logged in" before the server reads anything
// else.
TEST_F(AccountProtocol, NothingButLoginAndSignupBeforeALogin) {
    auto c = connect();
    for (const char* action : {"check_name", "create_character", "select_character", "delete_character",
                               "get_inventory", "update_state", "attack"}) {
        // The data carries both a name and a character id, so no action can fail for a missing
        // field instead of for the missing login.
        auto reply = ask(*c, Json{{"action", action}, {"data", {{"name", "Someone"}, {"char_id", 1}}}}, "none");
        ASSERT_TRUE(reply) << action;
        EXPECT_EQ(reply->value("status", ""), "error") << action;
        EXPECT_EQ(reply->value("message", ""), "Not logged in") << action;
    }
}

// The router's checks in their order, for a logged-in connection that opted in to nothing and has
// no character in the world yet: an action no part routes, or one of an addition it did not opt in
// to, is unknown (its name echoed printable and cut at 40 characters) before the missing character
// is named.
TEST_F(AccountProtocol, ALoggedInConnectionGetsUnknownActionsBeforeTheMissingCharacter) {
    // Additions such as chat, items, portals and shops need an opt-in this connection never sent,
    // so they count as unknown. "bell\x07" shows a control byte echoed as '?'. A 50-letter name
    // comes back cut to 40. Core play actions reach the check for a character in the world
    // instead.
    auto c = new_account("router01");
    const std::pair<std::string, std::string> cases[] = {
        {"fly_away", "Unknown action: fly_away"},
        {"chat", "Unknown action: chat"},
        {"use_item", "Unknown action: use_item"},
        {"use_portal", "Unknown action: use_portal"},
        {"shop_buy", "Unknown action: shop_buy"},
        {std::string(50, 'z'), "Unknown action: " + std::string(40, 'z')},
        {"bell\x07", "Unknown action: bell?"},
        {"get_inventory", "No character in the world"},
        {"update_state", "No character in the world"},
        {"loot", "No character in the world"},
    };
    for (const auto& [action, message] : cases) {
        // An empty object for data, so the reply depends only on the action name and the session's
        // state.
        auto reply = ask(*c, Json{{"action", action}, {"data", Json::object()}}, "none");
        ASSERT_TRUE(reply) << action;
        EXPECT_EQ(reply->value("message", ""), message) << action;
    }
}

// A character id from another account is answered exactly as a missing one, both before entering
// and, once in the world, per request.
TEST_F(AccountProtocol, AnotherAccountsCharacterIsRefused) {
    auto alice = new_account("alice_01");
    const Json alices = create_character(*alice, "Alice");
    auto mallory = new_account("mallory1");
    const Json mallorys = create_character(*mallory, "Mallory");

    for (const char* action : {"select_character", "delete_character"}) {
        // "Character not found" is the same answer a nonexistent id gets, so another account's ids
        // cannot be probed this way.
        auto reply = ask(*mallory, Json{{"action", action}, {"data", {{"char_id", alices["id"]}}}}, "none");
        ASSERT_TRUE(reply) << action;
        EXPECT_EQ(reply->value("status", ""), "error") << action;
        EXPECT_EQ(reply->value("message", ""), "Character not found") << action;
    }
    // Without a character in the world, play requests are refused.
    auto early = ask(*mallory, Json{{"action", "get_inventory"}, {"data", Json::object()}}, "inventory_data");
    ASSERT_TRUE(early);
    EXPECT_EQ(early->value("message", ""), "No character in the world");
    // In the world, a request that names another character is refused.
    ASSERT_TRUE(ask(*mallory, Json{{"action", "select_character"}, {"data", {{"char_id", mallorys["id"]}}}}, "enter_game_ok"));
    auto loot = ask(*mallory, Json{{"action", "loot"}, {"data", {{"char_id", alices["id"]}, {"target_id", 1}}}}, "none");
    ASSERT_TRUE(loot);
    EXPECT_EQ(loot->value("message", ""), "Not your character");
    // Alice's character is untouched.
    auto list = connect()->login("alice_01", "secret1");
    ASSERT_TRUE(list);
    ASSERT_EQ((*list)["characters"].size(), 1u);
}

// Logging in again from a new connection must notify and close the one already in the world and
// leave the character free to enter.
TEST_F(AccountProtocol, ASecondLoginTakesOverAndClosesTheFirstConnection) {
    auto first = new_account("twice_01");
    const Json record = create_character(*first, "Twice");
    ASSERT_TRUE(ask(*first, Json{{"action", "select_character"}, {"data", {{"char_id", record["id"]}}}}, "enter_game_ok"));
    auto second = connect();
    auto list = second->login("twice_01", "secret1");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->value("action", ""), "character_list");
    // The old connection first hears why it is being dropped.
    auto notice = expect(*first, "error", 5.0);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->value("message", ""), "Logged in from another connection");
    // Polls up to 100 times at 20 ms, about two seconds, for the close to land.
    for (int i = 0; i < 100 && first->connected(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(first->connected());
    // The new connection can enter with the same character.
    auto entered = ask(*second, Json{{"action", "select_character"}, {"data", {{"char_id", record["id"]}}}}, "enter_game_ok");
    ASSERT_TRUE(entered);
    EXPECT_EQ(entered->value("action", ""), "enter_game_ok");
}

// A raw TCP peer, for lines the client would never send.
class RawPeer {
public:
    // Connects synchronously to the loopback port at construction, so a refused connection throws
    // here.
    explicit RawPeer(unsigned short port) : socket_(io_) {
        socket_.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    }
    // `asio::write` blocks until every byte is handed to the socket or it throws.
    void write(const std::string& bytes) { asio::write(socket_, asio::buffer(bytes)); }
    // The next line, or nothing when the connection closes first.
    std::optional<std::string> read_line() {
        asio::error_code ec;
        // `read_until` may read past the newline into `buffer_`. `n` counts only up to and
        // including the newline, and the rest stays for the next call.
        const std::size_t n = asio::read_until(socket_, buffer_, '\n', ec);
        if (ec) return std::nullopt;
        // The returned line keeps its trailing newline, which `Json::parse` accepts as whitespace.
        std::string line(asio::buffers_begin(buffer_.data()), asio::buffers_begin(buffer_.data()) + static_cast<long>(n));
        buffer_.consume(n);
        return line;
    }

private:
    // Declared before `socket_`, so it is constructed first, as the socket's initializer needs.
    asio::io_context io_;
    asio::ip::tcp::socket socket_;
    // Kept across calls so that bytes read beyond one line are not lost.
    asio::streambuf buffer_;
};

// Bad lines get an error each on their own connection, and another client's session keeps working.
TEST_F(AccountProtocol, MalformedAndOversizedLinesDisturbNoOtherConnection) {
    auto bystander = new_account("bystand1");
    RawPeer peer(port);
    // An empty expected message marks a well-formed login whose non-string fields must end in an
    // ordinary `login_failed`. The 30000-deep brackets go far past the 64-level nesting limit.
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"this is not json\n", "Malformed JSON"},
        {"[1, 2, 3]\n", "A message must be a JSON object"},
        {"{\"data\": {}}\n", "Missing action"},
        {"{\"action\": 5}\n", "Missing action"},
        {"{\"action\": \"login\", \"data\": [1]}\n", "\"data\" must be an object"},
        {"{\"action\": \"fly_away\"}\n", "Not logged in"},
        // Nesting beyond 64 levels is refused while parsing, inside "data" too: never built or copied.
        {std::string(30000, '[') + std::string(30000, ']') + "\n", "Malformed JSON"},
        {"{\"action\": \"login\", \"data\": {\"username\": " + std::string(30000, '[') + std::string(30000, ']') + "}}\n",
         "Malformed JSON"},
        {std::string(60000, '{') + "\n", "Malformed JSON"},
        {"{\"action\": \"login\", \"data\": {\"username\": 1, \"password\": null}}\n", ""},
    };
    // Each line must get exactly one reply, in order, before the next is written.
    for (const auto& [line, message] : bad) {
        peer.write(line);
        auto reply = peer.read_line();
        ASSERT_TRUE(reply) << line;
        // A reply that is not JSON makes `parse` throw and fails the test.
        const Json j = Json::parse(*reply);
        if (message.empty()) {
            EXPECT_EQ(j.value("action", ""), "login_failed") << line;
        } else {
            EXPECT_EQ(j.value("status", ""), "error") << line;
            EXPECT_EQ(j.value("message", ""), message) << line;
        }
    }
    // Blank lines are skipped without a reply; the next real request is answered.
    peer.write("   \r\n\n{\"action\": \"signup\", \"data\": {}}\r\n");
    auto after_blank = peer.read_line();
    ASSERT_TRUE(after_blank);
    EXPECT_EQ(Json::parse(*after_blank).value("action", ""), "signup_failed");

    // A line beyond 64 KiB: an error, then the connection is closed.
    peer.write("{\"action\": \"login\", \"data\": {\"username\": \"" + std::string(70 * 1024, 'x'));
    auto too_long = peer.read_line();
    ASSERT_TRUE(too_long);
    EXPECT_EQ(Json::parse(*too_long).value("message", ""), "Line too long");
    // The connection is closed after that error, so the next read gets nothing.
    EXPECT_FALSE(peer.read_line());

    // The other connection went on undisturbed.
    auto reply = ask(*bystander, Json{{"action", "check_name"}, {"data", {{"name", "Stillhere"}}}}, "name_valid");
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)["ok"], true);
}

TEST_F(AccountProtocol, PasswordsAppearInNoOutputAndNoFile) {
    struct Capture {
        std::mutex m;
        std::string all;
    } capture;
    // Every printed line is copied into the capture. The mutex guards it because lines may arrive
    // from server threads.
    set_line_sink([](std::string_view line, void* ctx) {
        auto* c = static_cast<Capture*>(ctx);
        std::lock_guard lock(c->m);
        c->all.append(line).push_back('\n');
    }, &capture);
    const std::string password = "Tr0ub4dor&3-unique";
    auto c = new_account("secretive", password);
    auto other = connect();
    // The failed attempt's password starts with the real one, so logging that attempt would also
    // be caught by the search below.
    ask_any(*other, Json{{"action", "login"}, {"data", {{"username", "secretive"}, {"password", password + "x"}}}}, {"login_failed", "character_list"});
    create_character(*c, "Quiet");
    // Stopping the server ends its output and writes before the sink is removed and the files are
    // read.
    server->stop();
    set_line_sink(nullptr, nullptr);
    EXPECT_NE(capture.all.find("secretive"), std::string::npos);  // the capture did see the server's lines
    EXPECT_EQ(capture.all.find(password), std::string::npos);
    // SQLite keeps recent writes in the "-wal" and "-shm" files beside the database, so those are
    // searched as well.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::ifstream in(options.db_path + suffix, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find(password), std::string::npos) << suffix;
        // The prefix alone is searched too, so a partial copy of the password also fails the test.
        EXPECT_EQ(bytes.find("Tr0ub4dor"), std::string::npos) << suffix;
    }
}

TEST_F(AccountProtocol, ARestartKeepsAccountsCharactersPositionsAndStats) {
    Json entered;
    auto c = enter_world("keeper_1", "Keeper", &entered);
    const Json start = entered["player_data"];
    // Moves the character 40 to the right of where it entered, on the same row.
    const double x = start["x"].get<double>() + 40;
    const double y = start["y"].get<double>();
    c->send_json(Json{{"action", "update_state"},
                      {"data", {{"position", {x, y}}, {"direction", "left"}, {"map_id", 100001}}}});
    // A round trip makes sure the report was handled before the stop.
    ASSERT_TRUE(ask(*c, Json{{"action", "get_inventory"}, {"data", Json::object()}}, "inventory_data"));
    // The inventory as it stood before the restart, to compare with after.
    auto inventory_before = ask(*c, Json{{"action", "get_inventory"}, {"data", Json::object()}}, "inventory_data");
    ASSERT_TRUE(inventory_before);
    // Closing the client first means the restart does not race a live session.
    c->close();
    restart_server();

    auto again = connect();
    auto list = again->login("keeper_1", "secret1");
    ASSERT_TRUE(list);
    ASSERT_EQ((*list)["characters"].size(), 1u);
    const Json& saved = (*list)["characters"][0];
    // `EXPECT_DOUBLE_EQ` allows only rounding-level differences, so the position must survive the
    // restart exactly.
    EXPECT_DOUBLE_EQ(saved["x"].get<double>(), x);
    EXPECT_DOUBLE_EQ(saved["y"].get<double>(), y);
    EXPECT_EQ(saved["direction"], "left");
    EXPECT_EQ(saved["stats"], start["stats"]);
    ASSERT_TRUE(ask(*again, Json{{"action", "select_character"}, {"data", {{"char_id", saved["id"]}}}}, "enter_game_ok"));
    auto inventory_after = ask(*again, Json{{"action", "get_inventory"}, {"data", Json::object()}}, "inventory_data");
    ASSERT_TRUE(inventory_after);
    EXPECT_EQ((*inventory_after)["data"], (*inventory_before)["data"]);
}

TEST_F(AccountProtocol, PeriodicSaveKeepsPositionsWithoutALeave) {
    // The interval is set between a stop and a start, so the new server runs with the short 0.2
    // save period.
    server->stop();
    options.save_interval = 0.2;
    start_server();
    Json entered;
    auto c = enter_world("saver_01", "Saver", &entered);
    const double x = entered["player_data"]["x"].get<double>() + 30;
    const double y = entered["player_data"]["y"].get<double>();
    c->send_json(Json{{"action", "update_state"}, {"data", {{"position", {x, y}}, {"direction", "right"}, {"map_id", 100001}}}});
    // The database, read directly while the character is still in the world, gets the step.
    EXPECT_TRUE(wait_for_saved_position("Saver", x, y)) << "the step was not saved";
    // The character never left, so the saved step came from the periodic save and not from a
    // leave.
    EXPECT_TRUE(c->connected());
}

}  // namespace
}  // namespace vd::test
