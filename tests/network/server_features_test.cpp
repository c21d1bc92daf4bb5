// The announcement of protocol additions: what the client reads from "enter_game_ok", and the one
// "client_features" line it sends, or does not send, in return.
#include "network/game_client.h"
#include "network/server_features.h"

#include "support/loopback_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace vd {
namespace {

using namespace std::chrono_literals;
using test::LineCapture;
using test::LoopbackServer;

Json reply_with(Json features) {
    return Json{{"action", "enter_game_ok"}, {"player_data", Json::object()}, {"features", std::move(features)}};
}

// Each case checks four things: the kept names in the server's order, has() for each of them,
// whether any "[!] " line was printed, and that client_message exists exactly when at least one
// name was kept.
TEST(ServerFeatures, KeepsTheSupportedNamesInTheServersOrder) {
    struct Case {
        const char* what;
        Json reply;
        std::vector<std::string> expected;
        // Whether from_enter_reply is expected to print at least one "[!] " line for this reply.
        bool malformed_line;
    };
    const std::string long_name(40, 'v');
    Json too_many = Json::array();
    for (int i = 0; i < 40; ++i) too_many.push_back("chat_" + std::to_string(i));
    // Forty-one entries: the first forty are unknown names, so the expected empty list shows that
    // "vitals", at index 40, is never taken.
    too_many.push_back("vitals");  // past the 32 entries that are read
    const Case cases[] = {
        {"all", reply_with({"potions", "chat", "vitals", "death", "rewards"}), {"potions", "chat", "vitals", "death", "rewards"}, false},
        {"unknown names ignored", reply_with({"trading", "vitals", "teleport"}), {"vitals"}, false},
        {"duplicates once", reply_with({"death", "death"}), {"death"}, false},
        {"no key", Json{{"action", "enter_game_ok"}}, {}, false},
        {"empty array", reply_with(Json::array()), {}, false},
        {"not an array", reply_with("vitals"), {}, true},
        {"object", reply_with({{"vitals", true}}), {}, true},
        {"non-string entries skipped", reply_with({1, nullptr, {{"a", 1}}, "rewards"}), {"rewards"}, true},
        {"long name skipped", reply_with({long_name, "potions"}), {"potions"}, true},
        {"over 32 entries", reply_with(too_many), {}, true},
        {"reply not an object", Json::array({"features"}), {}, false},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case, so the "[!] " count covers only this one parse.
        LineCapture lines;
        const ServerFeatures features = ServerFeatures::from_enter_reply(c.reply);
        EXPECT_EQ(features.names(), c.expected) << c.what;
        for (const std::string& name : c.expected) EXPECT_TRUE(features.has(name)) << c.what;
        // A missing key, an empty array and a reply that is not an object all count as well
        // formed: they give no names and print nothing.
        EXPECT_EQ(lines.count_prefix("[!] ") > 0, c.malformed_line) << c.what;
        EXPECT_EQ(features.client_message().has_value(), !c.expected.empty()) << c.what;
    }
}

TEST(ServerFeatures, ClientMessageListsTheSharedNames) {
    const ServerFeatures features = ServerFeatures::from_enter_reply(reply_with({"rewards", "trading", "vitals"}));
    ASSERT_TRUE(features.client_message());
    // "trading" is dropped, and the kept names follow the server's order, not the client's.
    EXPECT_EQ(features.client_message()->dump(), R"({"action":"client_features","features":["rewards","vitals"]})");
    EXPECT_FALSE(features.has("trading"));
    EXPECT_FALSE(features.has("potions"));
}

// The client's side of the exchange over a real connection: the line goes out only when the
// server announced something the client speaks, and a new login forgets what was agreed.
TEST(ServerFeatures, ClientSendsItsLineOnlyToAServerThatAnnouncedFeatures) {
    LoopbackServer server([](LoopbackServer& s, int conn, const std::string& line) {
        if (line.find("\"login\"") != std::string::npos)
            s.send_line(conn, R"({"action":"character_list","characters":[],"user":{"id":1}})");
    });
    GameClient client("127.0.0.1", server.port());
    client.connect();
    ASSERT_TRUE(client.login("hero01", "sesame99"));
    ASSERT_TRUE(server.wait_for_lines(0, 1));

    // No "features" key, then only an unknown name: neither call sends a line, and the features
    // stay empty.
    client.adopt_features(Json{{"action", "enter_game_ok"}, {"player_data", Json::object()}});
    client.adopt_features(reply_with({"teleport"}));
    EXPECT_TRUE(client.server_features().empty());
    client.adopt_features(reply_with({"vitals", "death"}));
    EXPECT_TRUE(client.server_features().has("death"));
    ASSERT_TRUE(server.wait_for_lines(0, 2));
    std::this_thread::sleep_for(100ms);  // nothing else may follow
    const std::vector<std::string> lines = server.lines(0);
    ASSERT_EQ(lines.size(), 2u);
    // Only the first announcement that shares a name with the client produces this line.
    EXPECT_EQ(lines[1], R"({"action":"client_features","features":["vitals","death"]})");

    // A second login over the same connection clears what was agreed before.
    ASSERT_TRUE(client.login("hero01", "sesame99"));
    EXPECT_TRUE(client.server_features().empty());
}

}  // namespace
}  // namespace vd
