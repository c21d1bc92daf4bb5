// The load bots' scanner finds a line's fields as a JSON parser would, at the level asked for.
#include "field_scanner.h"
#include "server/net/session.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vd::bench {
namespace {

TEST(FieldScanner, FindsEachMemberAtItsOwnLevelOnly) {
    struct Case {
        const char* text;
        const char* key;
        std::optional<double> number;  // nothing: the key is not found as a number
    };
    const Case cases[] = {
        {R"({"x":7})", "x", 7},
        {R"({ "y" : 5 , "x" : -4.25e2 })", "x", -425},
        {R"({"player":{"x":1},"x":2})", "x", 2},            // the nested one is not the object's own
        {R"({"player":{"x":1}})", "x", std::nullopt},
        {R"({"name":"\"x\":5","x":3})", "x", 3},             // a key inside a string is no key
        {R"({"a":"\\","x":9})", "x", 9},                     // an escaped backslash ends before the quote
        {R"({"a":["]",{"b":"}"}],"x":8})", "x", 8},          // brackets inside strings do not count
        {R"({"a":[[[[]]]],"x":6})", "x", 6},
        {R"({"x":"7"})", "x", std::nullopt},                 // a string is not a number
        {R"({"x":1e400})", "x", std::nullopt},               // out of range
        {R"({"x":})", "x", std::nullopt},
        {R"({"x":5)", "x", 5},                               // only what follows the whole value is missing
        {R"({"a":"open, "x":4})", "x", std::nullopt},        // an unfinished string swallows the rest
        {R"([{"x":1}])", "x", std::nullopt},                 // not an object
        {"", "x", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FieldScanner::number(c.text, c.key), c.number) << c.text;
    }
}

TEST(FieldScanner, ReadsWholeNumbersAndPlainTexts) {
    EXPECT_EQ(FieldScanner::integer(R"({"id":12})", "id"), 12);
    EXPECT_EQ(FieldScanner::integer(R"({"id":12.5})", "id"), std::nullopt);
    EXPECT_EQ(FieldScanner::integer(R"({"id":"12"})", "id"), std::nullopt);
    EXPECT_EQ(FieldScanner::text(R"({"action":"player_update"})", "action"), "player_update");
    EXPECT_EQ(FieldScanner::text(R"({"action":"a\"b"})", "action"), std::nullopt);  // escapes are not undone
    EXPECT_EQ(FieldScanner::text(R"({"action":7})", "action"), std::nullopt);
    EXPECT_EQ(FieldScanner::member(R"({"player":{"id":1, "x":[1,2]}})", "player"), R"({"id":1, "x":[1,2]})");
}

TEST(FieldScanner, ReadsTheServersPlayerUpdateAsAParserDoes) {
    // The line exactly as the server writes it, with the positions the bots report.
    for (double x : {1200.0000001, 2000.35, -127.5, 163999.9999999, 0.1 + 0.2}) {
        const SharedLine line = make_line(
            Json{{"action", "player_update"}, {"player", {{"id", 4711}, {"name", "Botaaec"}, {"x", x}, {"y", 895.0}}}});
        const std::string_view text(line->data(), line->size() - 1);
        EXPECT_EQ(FieldScanner::text(text, "action"), "player_update");
        const auto player = FieldScanner::member(text, "player");
        ASSERT_TRUE(player) << *line;
        EXPECT_EQ(FieldScanner::integer(*player, "id"), 4711);
        EXPECT_EQ(FieldScanner::number(*player, "x"), x) << *line;  // the very same double
        EXPECT_EQ(FieldScanner::number(*player, "y"), 895.0);
    }
}

}  // namespace
}  // namespace vd::bench
