// Chat over loopback: relay to the speaker's map only, whispers, "/who", the length cap, the
// character filter and the rate limit, each for players who opted in to chat; nothing for one who did not.
#include "server/core/server_paths.h"
#include "server/db/database.h"
#include "server/world/character_carry.h"
#include "server/world/chat_rules.h"
#include "server_fixture.h"

#include <fstream>

namespace vd::test {
namespace {

class ChatProtocol : public ServerFixture {
protected:
    static constexpr long long OTHER_MAP = 100002;

    void SetUp() override {
        ServerFixture::SetUp();
        // Two maps of flat ground.
        options.maps_dir = (dir / "no_maps").string();
        options.data_dir = (dir / "data").string();
        std::filesystem::create_directories(options.data_dir);
        std::filesystem::copy_file(vd::source_data_dir() + "/items.json", options.data_dir + "/items.json");
        std::ifstream in(vd::source_data_dir() + "/enemies.json");
        Json enemies = Json::parse(in);
        enemies["maps"][std::to_string(OTHER_MAP)] = Json{{"file", "other.tmx"}, {"spawns", Json::array()}};
        std::ofstream(options.data_dir + "/enemies.json") << enemies.dump(1);
        start_server();
    }

    struct Player {
        std::unique_ptr<GameClient> client;
        std::shared_ptr<MessageLog> log;
        Json id;
        Json entered;
    };

    // A character in the world; on `map` when given, opted in to chat when `chat`.
    Player join(const std::string& user, const std::string& name, bool chat = true,
                std::optional<long long> map = std::nullopt) {
        Player p;
        p.client = new_account(user);
        const Json record = create_character(*p.client, name);
        p.id = record["id"];
        if (map) {
            Database db(options.db_path);
            db.prepare("UPDATE characters SET map_id = ? WHERE id = ?").bind(1, *map).bind(2, p.id.get<long long>()).run();
        }
        auto reply = ask(*p.client, Json{{"action", "select_character"}, {"data", {{"char_id", p.id}}}}, "enter_game_ok");
        EXPECT_TRUE(reply);
        if (reply) p.entered = *reply;
        p.client->set_char_id(p.id);
        p.log = MessageLog::watch(*p.client);
        // Away from the base map it plays there only with a client that travels, from the start of play.
        if (map) {
            p.client->send_json(Json{{"action", "client_features"}, {"features", chat ? Json{"chat", "travel"} : Json{"travel"}}});
            p.client->send_json(Json{{"action", "request_map_state"}});
            EXPECT_TRUE(p.log->take("map_changed")) << name;
        } else if (chat) {
            p.client->send_json(Json{{"action", "client_features"}, {"features", {"chat"}}});
        }
        return p;
    }

    static void say(Player& p, const Json& text) {
        p.client->send_json(Json{{"action", "chat"}, {"data", {{"text", text}}}});
    }
    // The data of the next chat message a player gets.
    static Json heard(Player& p, double timeout = 3.0) {
        auto m = p.log->take("chat_message", timeout);
        return m ? (*m)["data"] : Json();
    }
    static Json notice(const std::string& text) { return Json{{"kind", "system"}, {"text", text}}; }
    // Every message the server sent the player before now has arrived: the answer to a request on
    // the same connection comes after them.
    static void settle(Player& p) {
        p.client->send_json(Json{{"action", "get_inventory"}, {"data", Json::object()}});
        EXPECT_TRUE(p.log->take("inventory_data", 30.0)) << "no answer to the round trip";
    }
};

TEST_F(ChatProtocol, ALineGoesToEveryOptedInPlayerOnTheSpeakersMapWithTheServersNameForTheSpeaker) {
    Player ann = join("annuser", "Ann");
    Player bob = join("bobuser", "Bob");
    Player cid = join("ciduser", "Cid", true, OTHER_MAP);
    Player dan = join("danuser", "Dan", false);
    const Json features = ann.entered["features"];
    ASSERT_TRUE(features.is_array());
    EXPECT_NE(std::find(features.begin(), features.end(), Json("chat")), features.end());

    // The client's own idea of its name and id is ignored.
    ann.client->send_json(Json{{"action", "chat"}, {"data", {{"text", "hello all"}, {"from", "Bob"}, {"from_id", 999}}}});
    const Json line{{"kind", "map"}, {"from", "Ann"}, {"from_id", ann.id}, {"text", "hello all"}};
    EXPECT_EQ(heard(ann), line);
    EXPECT_EQ(heard(bob), line);
    settle(cid);
    settle(dan);
    EXPECT_EQ(cid.log->count("chat_message"), 0u);  // another map
    EXPECT_EQ(dan.log->count("chat_message"), 0u);  // did not opt in
}

TEST_F(ChatProtocol, WhispersReachTheNamedPlayerAnywhereAndUnknownNamesGetANotice) {
    Player ann = join("annuser", "Ann");
    Player bob = join("bobuser", "Bob");
    Player cid = join("ciduser", "Cid", true, OTHER_MAP);
    Player dan = join("danuser", "Dan", false);

    say(ann, "/w cID  meet me at the well");
    const Json whisper{{"kind", "whisper"}, {"from", "Ann"}, {"from_id", ann.id}, {"to", "Cid"},
                       {"text", "meet me at the well"}};
    EXPECT_EQ(heard(cid), whisper);
    EXPECT_EQ(heard(ann), whisper);  // the speaker sees what was sent
    struct Case {
        const char* line;
        const char* answer;
    };
    const Case refusals[] = {
        {"/w Nobody hi", "No player named Nobody is online."},
        {"/w Dan hi", "No player named Dan is online."},  // not in the chat
        {"/w Bob", "Usage: /w NAME text"},
        {"/dance", "Unknown command /dance. Type /help for the commands."},
    };
    for (const Case& c : refusals) {
        say(ann, c.line);
        EXPECT_EQ(heard(ann), notice(c.answer)) << c.line;
    }
    settle(bob);
    settle(dan);
    EXPECT_EQ(bob.log->count("chat_message"), 0u);
    EXPECT_EQ(dan.log->count("chat_message"), 0u);
}

TEST_F(ChatProtocol, WhoListsTheMapAndHelpListsTheCommands) {
    Player ann = join("annuser", "Ann");
    Player bob = join("bobuser", "Bob", false);
    Player cid = join("ciduser", "Cid", true, OTHER_MAP);
    say(ann, "/who");
    EXPECT_EQ(heard(ann), notice("Players here (2): Ann, Bob"));
    say(cid, "/WHO");
    EXPECT_EQ(heard(cid), notice("Players here (1): Cid"));
    say(ann, "/help");
    EXPECT_EQ(heard(ann), notice(ChatRules::HELP));
}

TEST_F(ChatProtocol, LengthCapAndCharacterFilter) {
    Player ann = join("annuser", "Ann");
    Player bob = join("bobuser", "Bob");
    std::string cjk;
    for (int i = 0; i < 200; ++i) cjk += "你";
    struct Case {
        const char* what;
        std::string text;
        Json bob_hears;  // null: nothing
        Json ann_notice;  // null: Ann hears her own line
    };
    const Case cases[] = {
        {"200 characters", std::string(200, 'a'), std::string(200, 'a'), nullptr},
        {"200 CJK characters", cjk, cjk, nullptr},
        {"201 characters", std::string(201, 'a'), nullptr, ChatRules::TOO_LONG},
        {"controls and direction marks removed", "\x1b[31mred\u202E\u2066!\x7f", "[31mred!", nullptr},
    };
    for (const Case& c : cases) {
        say(bob, "");  // an empty line is ignored: no answer, no count
        say(ann, c.text);
        if (c.ann_notice.is_null()) {
            EXPECT_EQ(heard(ann)["text"], c.bob_hears) << c.what;
            EXPECT_EQ(heard(bob)["text"], c.bob_hears) << c.what;
        } else {
            EXPECT_EQ(heard(ann), notice(c.ann_notice.get<std::string>())) << c.what;
        }
    }
    settle(bob);
    EXPECT_EQ(bob.log->count("chat_message"), 3u);
    // A text that is not a string is a malformed request.
    say(ann, 5);
    auto reply = ann.log->take("error");
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)["message"], "Missing text");
}

TEST_F(ChatProtocol, TheSixthLineInFiveSecondsIsRefusedWithANotice) {
    Player ann = join("annuser", "Ann");
    Player bob = join("bobuser", "Bob");
    for (int i = 0; i < 6; ++i) say(ann, "line " + std::to_string(i));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(heard(bob)["text"], "line " + std::to_string(i));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(heard(ann)["kind"], "map");
    EXPECT_EQ(heard(ann), notice(ChatRules::TOO_FAST));
    settle(bob);
    EXPECT_EQ(bob.log->count("chat_message"), 5u);
}

// The limit belongs to the character, not to one stay in the world: entering again does not reset
// it. Entering is limited as well (each entry costs saves and a despawn and spawn for everyone around).
TEST_F(ChatProtocol, TheLimitOutlastsANewEntryAndEntriesAreLimitedToo) {
    Player ann = join("annuser", "Ann");  // the first entry
    for (int i = 0; i < 5; ++i) say(ann, "line " + std::to_string(i));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(heard(ann)["kind"], "map");
    const Json select{{"action", "select_character"}, {"data", {{"char_id", ann.id}}}};
    for (std::size_t entry = 2; entry <= CharacterCarry::ENTRIES; ++entry) {
        ann.client->send_json(select);
        ASSERT_TRUE(ann.log->take("enter_game_ok")) << entry;
        ann.client->send_json(Json{{"action", "client_features"}, {"features", {"chat"}}});
    }
    say(ann, "one more");
    EXPECT_EQ(heard(ann), notice(ChatRules::TOO_FAST));
    ann.client->send_json(select);
    auto refused = ann.log->take("error");
    ASSERT_TRUE(refused);
    EXPECT_EQ((*refused)["message"], "Entering too often; wait a few seconds");
    settle(ann);
    EXPECT_EQ(ann.log->count("enter_game_ok"), CharacterCarry::ENTRIES - 1);
}

TEST_F(ChatProtocol, ASessionThatDidNotOptInCanNeitherSpeakNorHear) {
    Player ann = join("annuser", "Ann");
    Player dan = join("danuser", "Dan", false);
    say(dan, "hello?");
    auto reply = dan.log->take("error");
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)["message"], "Unknown action: chat");
    say(ann, "anyone?");
    EXPECT_EQ(heard(ann)["text"], "anyone?");
    settle(dan);
    settle(ann);
    EXPECT_EQ(dan.log->count("chat_message"), 0u);
    EXPECT_EQ(ann.log->count("chat_message"), 1u);  // Dan's line went nowhere
}

}  // namespace
}  // namespace vd::test
