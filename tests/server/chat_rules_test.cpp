// The chat rules on their own: reading a line, the commands, and the rate limit.
#include "server/world/chat_rate_limit.h"
#include "server/world/chat_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vd {
namespace {

using Kind = ChatRequest::Kind;

// One row of the table: `what` labels each failure, `line` is the raw input, and kind, text and
// target are what ChatRules::read must return, with target empty except for a whisper.
struct ReadCase {
    const char* what;
    std::string line;
    Kind kind;
    std::string text;
    std::string target;
};

TEST(ChatRules, ReadsLinesCommandsAndRefusals) {
    const std::string two_hundred(200, 'a');
    std::string two_hundred_cjk;
    // Each of these characters is three bytes in UTF-8, so this line is 600 bytes but 200
    // characters, and it passes: the limit counts characters, not bytes.
    for (int i = 0; i < 200; ++i) two_hundred_cjk += "你";
    const ReadCase cases[] = {
        {"a line for the map", "hello there", Kind::say, "hello there", ""},
        {"cleaned before use", "\x1b[2Jhi\u202E!", Kind::say, "[2Jhi!", ""},
        {"empty is ignored", "", Kind::ignore, "", ""},
        {"only removed characters is ignored", " \t\u202E\n ", Kind::ignore, "", ""},
        {"200 characters pass", two_hundred, Kind::say, two_hundred, ""},
        {"200 three-byte characters pass", two_hundred_cjk, Kind::say, two_hundred_cjk, ""},
        {"201 characters are refused", two_hundred + "b", Kind::refuse, ChatRules::TOO_LONG, ""},
        {"a huge line is refused", std::string(100000, 'x'), Kind::refuse, ChatRules::TOO_LONG, ""},
        {"controls do not count towards the length", two_hundred + std::string(50, '\x01'), Kind::say,
         two_hundred, ""},
        {"whisper", "/w Bob  see you at the well", Kind::whisper, "see you at the well", "Bob"},
        {"whisper, command in capitals", "/W Bob hi", Kind::whisper, "hi", "Bob"},
        {"whisper without text", "/w Bob", Kind::refuse, ChatRules::WHISPER_USAGE, ""},
        {"whisper without anything", "/w", Kind::refuse, ChatRules::WHISPER_USAGE, ""},
        {"who", "/who", Kind::who, "", ""},
        {"who with words after it", "/who is there", Kind::who, "", ""},
        {"help", "/help", Kind::help, "", ""},
        {"unknown command", "/dance now", Kind::refuse, "Unknown command /dance. Type /help for the commands.", ""},
        {"a lone slash", "/", Kind::refuse, "Unknown command /. Type /help for the commands.", ""},
        {"/whisper is not /w", "/wave", Kind::refuse, "Unknown command /wave. Type /help for the commands.", ""},
        {"a slash later is text", "a/b", Kind::say, "a/b", ""},
    };
    // All three fields are checked for every case, so a refusal's notice and an empty target are
    // held as well.
    for (const auto& c : cases) {
        const ChatRequest r = ChatRules::read(c.line);
        EXPECT_EQ(r.kind, c.kind) << c.what;
        EXPECT_EQ(r.text, c.text) << c.what;
        EXPECT_EQ(r.target, c.target) << c.what;
    }
}

TEST(ChatRules, NoticesCutWhatTheyEcho) {
    // Fifty q's come back as a slash and 19 of them, so the echoed command is cut to 20
    // characters.
    EXPECT_EQ(ChatRules::unknown_command("/" + std::string(50, 'q')),
              "Unknown command /" + std::string(19, 'q') + ". Type /help for the commands.");
    EXPECT_EQ(ChatRules::unknown_player("Nobody"), "No player named Nobody is online.");
}

TEST(ChatRules, WhoListsNamesUpToItsCap) {
    EXPECT_EQ(ChatRules::who_text({"Ann"}), "Players here (1): Ann");
    EXPECT_EQ(ChatRules::who_text({"Ann", "Bob", "Cid"}), "Players here (3): Ann, Bob, Cid");
    // Three names beyond the cap; the count in the heading, which the check below expects to be
    // 43, covers every name, and only the three left out are folded into the tail.
    std::vector<std::string> many(ChatRules::WHO_NAMES + 3, "Zed");
    const std::string text = ChatRules::who_text(many);
    // The tail must sit at the very end: its last occurrence starts exactly its own length before
    // the text's end.
    EXPECT_EQ(text.rfind(" and 3 more"), text.size() - std::string(" and 3 more").size());
    EXPECT_EQ(text.find("Players here (43): Zed, "), 0u);
}

TEST(ChatRateLimit, FiveLinesInFiveSecondsThenRecovery) {
    ChatRateLimit limit;
    // Five lines at 10.0, 10.1 … 10.4 fill the allowance.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(limit.allow(10.0 + i * 0.1)) << i;
    // A sixth line within five seconds of the first is refused.
    EXPECT_FALSE(limit.allow(10.5));
    EXPECT_FALSE(limit.allow(14.9));  // refused lines do not count...
    EXPECT_TRUE(limit.allow(15.0));   // ...so the first counted line's slot frees at 15.0
    // The window now holds 10.1 … 10.4 and 15.0, and 15.05 − 10.1 = 4.95 is under five seconds.
    EXPECT_FALSE(limit.allow(15.05));
    // 15.2 − 10.1 = 5.1, so the oldest slot has freed.
    EXPECT_TRUE(limit.allow(15.2));
    // A steady speaker at one line a second is never refused.
    ChatRateLimit steady;
    // At one line a second, the first of any five lines is exactly five seconds old when the sixth
    // arrives, so its slot is already free.
    for (int i = 0; i < 30; ++i) EXPECT_TRUE(steady.allow(100.0 + i)) << i;
    // After a long pause the full burst is there again.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(limit.allow(1000.0)) << i;
    EXPECT_FALSE(limit.allow(1000.0));
}

}  // namespace
}  // namespace vd
