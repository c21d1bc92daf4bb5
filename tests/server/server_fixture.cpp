/*
 * Test fixture behind the server tests: each test gets a temporary folder with its own database,
 * starts a GameServer on a port the system picks, and drives it through GameClient connections.
 * The helpers build on one another: connect, then new_account (signup and login),
 * create_character, and enter_world (select_character). MessageLog records every incoming message
 * under a mutex, so take can wait for one action without dropping the others.
 * wait_for_saved_position reads the database file itself instead of asking the server.
 */
#include "server/core/server_paths.h"
#include "server/db/database.h"
#include "server_fixture.h"

#include <random>
#include <thread>

namespace vd::test {

// The handler closure holds its own shared pointer to the log. messages_ and taken_ grow together,
// so an index means the same message in both, and notify_all wakes any take that is waiting.
std::shared_ptr<MessageLog> MessageLog::watch(GameClient& c) {
    auto log = std::make_shared<MessageLog>();
    c.set_on_message([log](const Message& m) {
        std::lock_guard lock(log->mutex_);
        log->messages_.push_back(m);
        log->taken_.push_back(false);
        log->cv_.notify_all();
    });
    return log;
}

std::optional<Json> MessageLog::take(const std::string& action, double timeout) {
    std::unique_lock lock(mutex_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    // Each wake rescans from the start, so the earliest untaken match in arrival order wins, and a
    // taken message is never returned again.
    for (;;) {
        for (std::size_t i = 0; i < messages_.size(); ++i) {
            if (!taken_[i] && string_or(messages_[i], "action", "") == action) {
                taken_[i] = true;
                return messages_[i];
            }
        }
        // A wake before the deadline rescans; reaching the deadline returns nothing.
        if (cv_.wait_until(lock, deadline) == std::cv_status::timeout) return std::nullopt;
    }
}

std::size_t MessageLog::count(const std::string& action) {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    // Taken messages are counted as well: this is everything received so far.
    for (const Json& m : messages_) n += string_or(m, "action", "") == action ? 1 : 0;
    return n;
}

void ServerFixture::SetUp() {
    std::random_device rd;
    // The random number in the name gives each test's folder a separate name, along with its
    // database and data folders.
    dir = std::filesystem::temp_directory_path() / ("valdrenn_server_test_" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    // Port 0 lets the system choose a free port; start_server stores the port that start()
    // returns.
    options.port = 0;
    options.db_path = (dir / "valdrenn.db").string();
    options.data_dir = vd::source_data_dir();
    options.maps_dir = std::string(VALDRENN_BUILD_DIR) + "/client/assets/maps";
    options.hair_dir = (dir / "no_hair_styles").string();
    options.hash_ops = 1;           // the cheapest Argon2id: these tests are about the protocol
    options.hash_mem = 8192;
    options.attack_cooldown = 0.0;
    options.random_seed = 7;
}

void ServerFixture::TearDown() {
    // The server is stopped and destroyed before the folder is removed. Errors from the removal
    // are ignored.
    if (server) server->stop();
    server.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

void ServerFixture::start_server() {
    server = std::make_unique<GameServer>(options);
    port = server->start();
}

void ServerFixture::restart_server() {
    // The options and folder stay the same, so the restarted server opens the same database file.
    server->stop();
    server.reset();
    start_server();
}

// Changes options only, so call it before start_server.
void ServerFixture::use_flat_world() {
    options.maps_dir = (dir / "no_maps").string();
    options.data_dir = (dir / "data").string();
    options.respawn_delay = 0.0;
    std::filesystem::create_directories(options.data_dir);
}

std::unique_ptr<GameClient> ServerFixture::connect() {
    auto c = std::make_unique<GameClient>("127.0.0.1", port);
    c->connect();
    return c;
}

std::optional<Json> ServerFixture::expect(GameClient& c, const std::string& action, double timeout) {
    return c.request(std::nullopt, action, timeout);
}

std::optional<Json> ServerFixture::ask_any(GameClient& c, const Json& message, const std::vector<std::string>& actions,
                                       double timeout) {
    c.send_json(message);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    // Each request waits only for the time left. For example, with 15 s, a chat at 4 s is skipped
    // and the next wait gets about 11 s.
    while (std::chrono::steady_clock::now() < deadline) {
        const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        auto reply = c.request(std::nullopt, std::nullopt, std::max(0.0, left));
        if (!reply) return std::nullopt;
        const std::string got = string_or(*reply, "action", "");
        // An error report ends the wait whatever its action, so a refused request fails quickly
        // instead of timing out.
        if (string_or(*reply, "status", "") == "error") return reply;
        for (const std::string& a : actions)
            if (a == got) return reply;
    }
    return std::nullopt;
}

Json ServerFixture::signup_data(const std::string& user, const std::string& email, const std::string& password) {
    return Json{{"first_name", "Ada"}, {"last_name", "Lovelace"}, {"username", user},
                {"email", email},      {"password", password},   {"confirm_password", password}};
}

std::unique_ptr<GameClient> ServerFixture::new_account(const std::string& user, const std::string& password) {
    auto c = connect();
    auto reply = ask_any(*c, Json{{"action", "signup"}, {"data", signup_data(user, user + "@example.org", password)}},
                     {"signup_ok", "signup_failed"});
    // EXPECT rather than ASSERT: the test goes on with the connection even if signup or login
    // failed.
    EXPECT_TRUE(reply && reply->value("action", "") == "signup_ok") << (reply ? reply->dump() : "no reply");
    auto list = c->login(user, password);
    EXPECT_TRUE(list && list->value("action", "") == "character_list");
    return c;
}

Json ServerFixture::create_character(GameClient& c, const std::string& name) {
    auto reply = ask(c, Json{{"action", "create_character"},
                             {"data", {{"name", name}, {"gender", "Female"}, {"hair", nullptr}, {"hair_color", nullptr}}}},
                     "character_created");
    EXPECT_TRUE(reply && reply->value("action", "") == "character_created") << (reply ? reply->dump() : "no reply");
    return reply ? object_or_empty(*reply, "character") : Json::object();
}

std::unique_ptr<GameClient> ServerFixture::enter_world(const std::string& user, const std::string& name, Json* entered) {
    auto c = new_account(user);
    const Json record = create_character(*c, name);
    auto reply = ask(*c, Json{{"action", "select_character"}, {"data", {{"char_id", record["id"]}}}}, "enter_game_ok", 10.0);
    EXPECT_TRUE(reply && reply->value("action", "") == "enter_game_ok");
    // The character's id is stored on the client only after entering.
    c->set_char_id(record["id"]);
    if (entered && reply) *entered = *reply;
    return c;
}

bool ServerFixture::wait_for_saved_position(const std::string& name, double x, double y, double timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    while (std::chrono::steady_clock::now() < deadline) {
        try {
            // A new connection for each try sees whatever the server has committed so far.
            // Positions are compared with exact equality.
            Database db(options.db_path);
            auto st = db.prepare("SELECT x, y FROM characters WHERE name = ?1");
            st.bind(1, name);
            if (st.step() && st.column_double(0) == x && st.column_double(1) == y) return true;
        } catch (const std::exception&) {
            // The server may hold the database for a moment: read again.
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace vd::test
