// The quick reader of plain server messages against the full JSON parser: whatever it reads must be
// the very value the full parser builds, and nothing the full parser refuses may get through.
#include "network/fast_json_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace vd {
namespace {

// Same value, same JSON types (unsigned, signed and real numbers apart), same key order.
bool identical(const Json& a, const Json& b) {
    if (a.type() != b.type()) return false;
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        auto ia = a.items().begin();
        auto ib = b.items().begin();
        for (; ia != a.items().end(); ++ia, ++ib)
            if (ia.key() != ib.key() || !identical(ia.value(), ib.value())) return false;
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!identical(a[i], b[i])) return false;
        return true;
    }
    if (a.is_number_float()) {
        const double x = a.get<double>();
        const double y = b.get<double>();
        return x == y && std::signbit(x) == std::signbit(y);
    }
    return a == b;
}

// What the full parser makes of the text, or nothing when it refuses it.
std::optional<Json> full_parse(const std::string& text) {
    Json value = Json::parse(text, nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

// Checks one text; returns whether the quick reader read it.
bool check(const std::string& text) {
    static FastJsonReader reader;  // one reader for every text, like a connection's
    Json quick;
    const bool read = reader.read(text, quick);
    const auto full = full_parse(text);
    if (read) {
        EXPECT_TRUE(full) << "read a text the full parser refuses: " << text;
        if (full) {
            EXPECT_TRUE(identical(quick, *full)) << text << "\n quick: " << quick.dump() << "\n full:  " << full->dump();
        }
    }
    return read;
}

TEST(FastJsonReader, ReadsServerMessagesExactlyAsTheFullParser) {
    const std::vector<std::string> plain = {
        R"({"action":"player_update","player":{"id":17,"name":"Botabcd","x":1234.5600001,"y":895.0,"direction":"right","map_id":100001}})",
        R"({"action":"enemy_update","data":[{"id":3,"x":-12.5,"y":1e3,"state":"patrol","health":80,"is_boss":false}]})",
        R"( { "a" : [ 1 , -2 , 0 , -0 , 3.25 , -0.0 , 1E+2 , 2e-3 , true , null , "" , [] , {} ] } )",
        R"({"text":"quote \" slash \/ back \\ controls \b\f\n\r\t end"})",
        R"({"big":999999999999999999,"neg":-999999999999999999,"tiny":4.9e-324,"precise":0.1})",
        R"({"k":1,"k":2,"j":3})",  // a repeated key: first place, last value
        "{\"id\":\"17\",\"del\":\"\x7f\"}",
        "[1,2]", "\"text\"", "42", "true",
    };
    for (const std::string& text : plain) EXPECT_TRUE(check(text)) << text;
}

TEST(FastJsonReader, LeavesEverythingElseToTheFullParser) {
    const std::vector<std::string> others = {
        // errors
        "", " ", "{", "}", "{\"a\":}", "{\"a\" 1}", "{\"a\":1,}", "[1,]", "[1 2]", "{a:1}", "{'a':1}", "01", "-",
        "1.", ".5", "1e", "1e+", "+1", "- 1", "tru", "nul", "truex", "[1]x", "{\"a\":1}}", "\"open", "\"bad \\x\"",
        "\"tab\tinside\"", "NaN", "Infinity", "1e400", "-1e400", "{\"a\":1}\f", "\f{}",
        // valid, but not plain: the full parser reads them
        "\"\\u00e9\"", "\"caf\xc3\xa9\"", "\xef\xbb\xbf{}", "18446744073709551615", "1234567890123456789",
        "-9223372036854775808", "1e-400", std::string(70, '[') + std::string(70, ']'),
    };
    for (const std::string& text : others) EXPECT_FALSE(check(text)) << text;
    // Nesting up to the limit is still read.
    EXPECT_TRUE(check(std::string(FastJsonReader::MAX_DEPTH, '[') + std::string(FastJsonReader::MAX_DEPTH, ']')));
}

// Random texts in every form the grammar allows, and broken copies of them.
class TextMaker {
public:
    explicit TextMaker(unsigned seed) : rng_(seed) {}

    std::string value(int depth) {
        switch (pick(depth > 3 ? 4 : 6)) {
        case 0: return number();
        case 1: return string();
        case 2: return std::vector<std::string>{"true", "false", "null"}[pick(3)];
        case 3: return number();
        case 4: {
            std::string s = "[" + blank();
            const int n = pick(4);
            for (int i = 0; i < n; ++i) s += (i ? "," : "") + blank() + value(depth + 1) + blank();
            return s + "]";
        }
        default: {
            std::string s = "{" + blank();
            const int n = pick(5);
            for (int i = 0; i < n; ++i) s += (i ? "," : "") + blank() + key() + blank() + ":" + blank() + value(depth + 1) + blank();
            return s + "}";
        }
        }
    }
    std::string broken(std::string text) {
        if (text.empty()) return text;
        const std::size_t at = static_cast<std::size_t>(pick(static_cast<int>(text.size())));
        const std::string junk = "{}[],:\"\\-+.eE0123456789 \t\x01\xc3\xa9tfnu";
        switch (pick(3)) {
        case 0: text.erase(at, 1); break;
        case 1: text.insert(at, 1, junk[static_cast<std::size_t>(pick(static_cast<int>(junk.size())))]); break;
        default: text[at] = junk[static_cast<std::size_t>(pick(static_cast<int>(junk.size())))]; break;
        }
        return text;
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    std::string blank() {
        static const std::vector<std::string> blanks = {"", "", "", " ", "\t", "\r\n", "  "};
        return blanks[static_cast<std::size_t>(pick(static_cast<int>(blanks.size())))];
    }
    std::string digits(int count) {
        std::string s;
        for (int i = 0; i < count; ++i) s.push_back(static_cast<char>('0' + pick(10)));
        return s;
    }
    std::string number() {
        std::string s = pick(3) == 0 ? "-" : "";
        s += pick(4) == 0 ? "0" : std::string(1, static_cast<char>('1' + pick(9))) + digits(pick(21));
        if (pick(2)) s += "." + digits(1 + pick(18));
        if (pick(4) == 0) s += std::string(pick(2) ? "e" : "E") + std::vector<std::string>{"", "+", "-"}[pick(3)] + digits(1 + pick(3));
        return s;
    }
    std::string string() {
        static const std::vector<std::string> parts = {"a", "Z", " ", "player_update", "\\\"", "\\\\", "\\/", "\\n",
                                                       "\\t", "\\u0041", "\xc3\xa9", "~", "\x7f"};
        std::string s = "\"";
        const int n = pick(5);
        for (int i = 0; i < n; ++i) s += parts[static_cast<std::size_t>(pick(static_cast<int>(parts.size())))];
        return s + "\"";
    }
    std::string key() {
        static const std::vector<std::string> keys = {"\"id\"", "\"x\"", "\"y\"", "\"action\"", "\"data\"", "\"\"", "\"k\\n\""};
        return keys[static_cast<std::size_t>(pick(static_cast<int>(keys.size())))];
    }

    std::mt19937 rng_;
};

TEST(FastJsonReader, AgreesWithTheFullParserOnRandomAndBrokenTexts) {
    TextMaker maker(20261216);
    int read = 0;
    int refused = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::string text = maker.value(0);
        read += check(text) ? 1 : 0;
        const std::string broken = maker.broken(text);
        if (!full_parse(broken)) refused += 1;
        check(broken);
        if (::testing::Test::HasFailure()) break;
    }
    // The texts cover both sides: most are read, and the broken ones include real errors.
    EXPECT_GT(read, 5000);
    EXPECT_GT(refused, 5000);
}

}  // namespace
}  // namespace vd
