// Two game servers on one PostgreSQL database behind HAProxy (started by scripts/cluster): what one
// server knows of accounts, lockouts, characters and whispers holds on the other, a character is in
// one world at a time, and a killed server's players come back elsewhere with their last save.
#include "cluster_env.h"
#include "server/db/character_store.h"
#include "server/db/database.h"
#include "server/db/lease_store.h"
#include "server_fixture.h"

#include <csignal>
#include <random>
#include <thread>

namespace vd::test {
namespace {

class Cluster : public ServerFixture {
protected:
    void SetUp() override {
        servers_ = cluster_servers();
        ASSERT_GE(servers_.size(), 2u) << "scripts/cluster starts two servers for these tests";
        std::random_device rd;
        tag_ = std::to_string(rd() % 100000);
    }
    void TearDown() override {}

    // Connections made from here on go to server i (0 or 1), or through HAProxy with -1.
    void use(int i) { port = i < 0 ? cluster_front_port() : servers_.at(static_cast<std::size_t>(i)).port; }
    std::string unique(const std::string& base) const { return base + tag_; }

    struct Player {
        std::unique_ptr<GameClient> client;
        std::shared_ptr<MessageLog> log;
        long long id = 0;
        Json data;  // player_data of the entry
    };
    // Logs in on the current server (the account exists) and enters the character.
    Player enter(const std::string& user, long long char_id, double timeout = 10.0) {
        Player p;
        p.client = connect();
        auto list = p.client->login(user, "secret1");
        EXPECT_TRUE(list && list->value("action", "") == "character_list") << (list ? list->dump() : "no reply");
        auto reply = ask(*p.client, Json{{"action", "select_character"}, {"data", {{"char_id", char_id}}}},
                         "enter_game_ok", timeout);
        EXPECT_TRUE(reply && reply->value("action", "") == "enter_game_ok") << (reply ? reply->dump() : "no reply");
        p.id = char_id;
        p.client->set_char_id(char_id);
        if (reply) p.data = (*reply)["player_data"];
        p.log = MessageLog::watch(*p.client);
        return p;
    }
    // A new account with one character, on the current server; the character's id.
    long long new_character(const std::string& user, const std::string& name) {
        auto c = new_account(user);
        return create_character(*c, name)["id"].get<long long>();
    }
    // Steps the player dx from where it entered and waits until its server has taken the step (the
    // answer to a request sent after it); the new x.
    static double step_by(Player& p, double dx) {
        const double x = p.data["x"].get<double>() + dx;
        p.client->send_json(Json{{"action", "update_state"},
                                 {"data", {{"position", {x, p.data["y"]}}, {"direction", "left"}, {"map_id", p.data["map_id"]}}}});
        EXPECT_TRUE(ask(*p.client, Json{{"action", "request_map_state"}}, "map_snapshot"));
        return x;
    }
    // Opts in to chat and waits until the server has taken it (the answer to a later request).
    static void opt_in_chat(Player& p) {
        p.client->send_json(Json{{"action", "client_features"}, {"features", {"chat"}}});
        EXPECT_TRUE(ask(*p.client, Json{{"action", "request_map_state"}}, "map_snapshot"));
    }
    // Waits until the database holds the character at x (the servers save every second here).
    static bool saved_at(long long char_id, double x, double timeout) {
        Database db(cluster_database());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
        while (std::chrono::steady_clock::now() < deadline) {
            auto row = CharacterStore(db).find(char_id);
            if (row && row->x == x) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    std::vector<ClusterServer> servers_;
    std::string tag_;
};

TEST_F(Cluster, AnAccountMadeOnOneServerLogsInOnTheOtherAndItsNameIsTakenThere) {
    use(0);
    new_account(unique("ada"));
    use(1);
    auto c = connect();
    auto list = c->login(unique("ada"), "secret1");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->value("action", ""), "character_list");
    auto again = ask_any(*c, Json{{"action", "signup"}, {"data", signup_data(unique("ADA"), unique("x") + "@example.org")}},
                         {"signup_ok", "signup_failed"});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->value("action", ""), "signup_failed");
    EXPECT_EQ(again->value("reason", ""), "Username already taken");
}

TEST_F(Cluster, FailedLoginsOnOneServerLockTheNameOutOnTheOther) {
    use(0);
    new_account(unique("eve"));
    auto login = [&](const std::string& password) {
        auto c = connect();
        return ask_any(*c, Json{{"action", "login"}, {"data", {{"username", unique("eve")}, {"password", password}}}},
                       {"character_list", "login_failed"}, 30.0);
    };
    for (int i = 0; i < 5; ++i) {
        auto reply = login("wrong-password");
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->value("action", ""), "login_failed");
    }
    use(1);
    auto reply = login("secret1");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->value("action", ""), "login_failed");
    EXPECT_EQ(reply->value("reason", ""), "Too many failed attempts; try again in a minute");
}

TEST_F(Cluster, EnteringOnTheOtherServerTakesTheCharacterOverWithItsLastPosition) {
    use(0);
    const long long id = new_character(unique("tom"), unique("Tom"));
    Player first = enter(unique("tom"), id);
    const double x = step_by(first, 20.0);

    use(1);
    const auto start = std::chrono::steady_clock::now();
    Player second = enter(unique("tom"), id);
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_DOUBLE_EQ(second.data["x"].get<double>(), x);
    EXPECT_LT(waited, 5.0) << "a live server gives the character up at once";
    auto told = first.log->take("error", 5.0);
    ASSERT_TRUE(told);
    EXPECT_EQ(told->value("message", ""), "Logged in from another connection");
    Database db(cluster_database());
    auto holder = LeaseStore(db).holder(id, unix_now());
    ASSERT_TRUE(holder);
    // The first server entered it again at once would now wait: the second holds it.
    EXPECT_FALSE(LeaseStore(db).take(id, "someone else", unix_now()));
}

TEST_F(Cluster, AWhisperReachesAPlayerOnTheOtherServerAndWhoCountsBoth) {
    use(0);
    const long long ann_id = new_character(unique("ann"), unique("Ann"));
    use(1);
    const long long bob_id = new_character(unique("bob"), unique("Bob"));
    use(0);
    Player ann = enter(unique("ann"), ann_id);
    use(1);
    Player bob = enter(unique("bob"), bob_id);
    opt_in_chat(ann);
    opt_in_chat(bob);
    ann.client->send_json(Json{{"action", "chat"}, {"data", {{"text", "/w " + unique("BOB") + " over here"}}}});
    auto heard = bob.log->take("chat_message", 5.0);
    ASSERT_TRUE(heard);
    EXPECT_EQ((*heard)["data"]["kind"], "whisper");
    EXPECT_EQ((*heard)["data"]["from"], unique("Ann"));
    EXPECT_EQ((*heard)["data"]["to"], unique("Bob"));
    EXPECT_EQ((*heard)["data"]["text"], "over here");
    auto echo = ann.log->take("chat_message", 5.0);
    ASSERT_TRUE(echo);
    EXPECT_EQ((*echo)["data"]["to"], unique("Bob"));

    // The count of the other server arrives within a few seconds; both are in it.
    bool counted = false;
    for (int i = 0; i < 20 && !counted; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ann.client->send_json(Json{{"action", "chat"}, {"data", {{"text", "/who"}}}});
        auto who = ann.log->take("chat_message", 5.0);
        ASSERT_TRUE(who);
        const std::string text = (*who)["data"].value("text", "");
        const auto at = text.find("; in the world: ");
        ASSERT_NE(at, std::string::npos) << text;
        counted = std::stoi(text.substr(at + 16)) >= 2;
    }
    EXPECT_TRUE(counted);
}

TEST_F(Cluster, AClientPlaysThroughHaproxyAndFindsItsCharacterWhereItLeftIt) {
    use(-1);
    const long long id = new_character(unique("hap"), unique("Hap"));
    double x = 0;
    {
        Player p = enter(unique("hap"), id);
        x = step_by(p, -15.0);
        p.client->close();
    }
    ASSERT_TRUE(saved_at(id, x, 10.0));
    Player again = enter(unique("hap"), id);  // on whichever server HAProxy picks
    EXPECT_DOUBLE_EQ(again.data["x"].get<double>(), x);
}

// Last in this program: it kills the second server.
TEST_F(Cluster, AKilledServersPlayersEnterOnTheOtherWithinTheLeaseTimeWithTheirLastSave) {
    use(1);
    const long long id = new_character(unique("kim"), unique("Kim"));
    Player doomed = enter(unique("kim"), id);
    const double x = step_by(doomed, 25.0);
    ASSERT_TRUE(saved_at(id, x, 10.0)) << "the periodic save (every second here) did not write the step";

    ASSERT_EQ(::kill(servers_[1].pid, SIGKILL), 0);
    const auto killed = std::chrono::steady_clock::now();
    use(0);
    Player back = enter(unique("kim"), id, LeaseStore::LEASE_SECONDS + 10.0);
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - killed).count();
    EXPECT_DOUBLE_EQ(back.data["x"].get<double>(), x);
    EXPECT_LE(waited, LeaseStore::LEASE_SECONDS + 3.0);
}

}  // namespace
}  // namespace vd::test
