// The announcement of protocol additions on the server: what "enter_game_ok" offers, what a
// "client_features" line opts in to, and that the line itself gets no reply.
#include "server/net/feature_opt_in.h"
#include "server_fixture.h"

namespace vd::test {
namespace {

TEST(FeatureOptIn, KeepsOfferedNamesAndSkipsTheRest) {
    struct Case {
        const char* what;
        Json message;
        std::vector<std::string> expected;
    };
    Json too_many = Json::array();
    for (int i = 0; i < 32; ++i) too_many.push_back("x");
    too_many.push_back("vitals");  // the 33rd entry is not read
    const auto line = [](Json features) { return Json{{"action", "client_features"}, {"features", std::move(features)}}; };
    const Case cases[] = {
        {"some", line({"rewards", "vitals"}), {"rewards", "vitals"}},
        {"unknown and duplicate", line({"teleport", "death", "death"}), {"death"}},
        {"wrong entry types", line({1, nullptr, Json::array(), "potions"}), {"potions"}},
        {"long name", line({std::string(33, 'a'), "vitals"}), {"vitals"}},
        {"not an array", line("vitals"), {}},
        {"absent", Json{{"action", "client_features"}}, {}},
        {"over 32 entries", line(too_many), {}},
    };
    for (const Case& c : cases) {
        FeatureOptIn opt_in;
        EXPECT_TRUE(opt_in.accept(c.message)) << c.what;
        EXPECT_FALSE(opt_in.accept(line({"death", "vitals"}))) << c.what;  // a second answer changes nothing
        EXPECT_EQ(opt_in.names(), c.expected) << c.what;
    }
    FeatureOptIn opt_in;
    opt_in.accept(line({"vitals"}));
    opt_in.reset();
    EXPECT_FALSE(opt_in.has("vitals"));
    EXPECT_TRUE(opt_in.accept(line({"death"})));  // a new entry answers anew
    EXPECT_TRUE(opt_in.has("death"));
}

class FeatureAnnouncement : public ServerFixture {};

TEST_F(FeatureAnnouncement, EnterGameOkOffersTheAdditionsAndTheClientLineGetsNoReply) {
    start_server();
    Json entered;
    auto c = enter_world("announce1", "Annabel", &entered);
    ASSERT_TRUE(entered.contains("features"));
    // Every addition this server has, in the order docs/protocol.md lists them.
    EXPECT_EQ(entered["features"], Json::parse(R"(["vitals","death","rewards","potions","chat","travel","shop","swings"])"));
    EXPECT_TRUE(entered["player_data"].is_object());

    // Not logged in: refused like any request.
    auto stranger = connect();
    auto refused = ask(*stranger, Json{{"action", "client_features"}, {"features", {"vitals"}}}, "error");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->value("message", ""), "Not logged in");

    // Logged in: no reply; the next reply is the one to the next request.
    c->send_json(Json{{"action", "client_features"}, {"features", {"teleport"}}});
    auto next = ask_any(*c, Json{{"action", "get_inventory"}}, {"inventory_data"});
    ASSERT_TRUE(next);
    EXPECT_EQ(next->value("action", ""), "inventory_data") << next->dump();
}

}  // namespace
}  // namespace vd::test
