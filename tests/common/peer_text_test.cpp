// What a peer sends, read safely: text for printed lines, UTF-8, nesting, numbers and map properties
// written as text.
#include "common/peer_text.h"
#include "common/tmx_properties.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vd {
namespace {

// printable turns each control byte into a single '?': newline, escape, DEL, NUL and the two-byte
// C1 introducer alike. Each stray or cut-short byte becomes U+FFFD, and valid multi-byte text
// passes untouched.
TEST(PeerText, PrintableLeavesOneLineOfValidText) {
    struct Case {
        std::string in;
        std::string out;
    };
    // Inputs are std::string so the NUL case keeps all 8 bytes; built from a plain literal it
    // would end at the NUL.
    const Case cases[] = {
        {"Ayla", "Ayla"},
        {"Zo\xC3\xAB \xE2\x9C\x93 \xF0\x9F\x98\x80", "Zo\xC3\xAB \xE2\x9C\x93 \xF0\x9F\x98\x80"},  // kept as it is
        {"two\nlines\r", "two?lines?"},
        {"\x1b[2Jcleared\x07", "?[2Jcleared?"},
        {"tab\tand del\x7f", "tab?and del?"},
        {"C1 \xC2\x9B" "31m", "C1 ?31m"},  // the one-character escape sequence introducer
        {"cut \xE2\x82", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"stray \x80", "stray \xEF\xBF\xBD"},
        {std::string("nul\0byte", 8), "nul?byte"},
    };
    // The raw input is streamed as the failure label.
    for (const Case& c : cases) EXPECT_EQ(printable(c.in), c.out) << c.in;
}

TEST(PeerText, WellFormedUtf8) {
    // The cases pin the edges: empty text and U+10FFFF pass, while over-long forms, surrogates,
    // values past U+10FFFF, cut sequences and stray bytes fail.
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {"plain", true},
        {"\xC3\xAB\xE2\x9C\x93\xF0\x9F\x98\x80", true},
        {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
        {"\xC0\xAF", false},          // an over-long '/'
        {"\xE0\x80\xAF", false},      // over-long in three bytes
        {"\xED\xA0\x80", false},      // a surrogate
        {"\xF4\x90\x80\x80", false},  // past U+10FFFF
        {"\xE2\x82", false},          // cut short
        {"\x80", false},
        {"\xFF", false},
    };
    // The size is printed instead of the text, which would not print readably.
    for (const auto& [text, valid] : cases) EXPECT_EQ(valid_utf8(text), valid) << text.size();
}

TEST(PeerText, NestingIsLimitedWhileParsing) {
    // arrays(n) gives n opening and then n closing brackets, so its depth is n: 64 passes the
    // limit of 64 and 65 throws.
    auto arrays = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    EXPECT_NO_THROW(parse_nested_at_most(arrays(64), 64));
    EXPECT_THROW(parse_nested_at_most(arrays(65), 64), std::exception);
    // Half a million levels must still end in an exception; a crash would fail the test too.
    EXPECT_THROW(parse_nested_at_most(arrays(500000), 64), std::exception);
    std::string objects;
    // Each "{\"k\":" opens one object, so 65 of them closed by 65 braces round the innermost 1 go
    // one level past the limit, like the arrays.
    for (int i = 0; i < 65; ++i) objects += "{\"k\":";
    objects += "1" + std::string(65, '}');
    EXPECT_THROW(parse_nested_at_most(objects, 64), std::exception);
    // A message five levels deep parses in full and keeps its values.
    const Json message = parse_nested_at_most(R"({"action":"a","data":{"list":[{"x":[1,2]}]}})", 64);
    EXPECT_EQ(message["data"]["list"][0]["x"][1], 2);
    // Input that ends inside an object throws as well.
    EXPECT_THROW(parse_nested_at_most("{\"a\":", 64), std::exception);
    // Brackets inside texts, escaped quotes included, open nothing; closing brackets of one branch
    // give back the depth a sibling may use.
    const std::string texts = "{\"a\":\"" + std::string(100, '[') + "\\\"{{{{\",\"b\":[\"]]]]\\\\\",[1]]}";
    // At limit 3, b reaches depth 3 through its array and the inner [1]; the 100 brackets and the
    // braces inside the strings count for nothing.
    EXPECT_EQ(parse_nested_at_most(texts, 3)["b"][1][0], 1);
    // Limit 2 fails because [1] sits at depth 3.
    EXPECT_THROW(parse_nested_at_most(texts, 2), std::exception);
    // Each branch of 63 inside the outer array reaches 64, since the first branch's closing
    // brackets free its depth; one more level in the second reaches 65 and throws.
    EXPECT_NO_THROW(parse_nested_at_most("[" + arrays(63) + "," + arrays(63) + "]", 64));
    EXPECT_THROW(parse_nested_at_most("[" + arrays(63) + "," + arrays(64) + "]", 64), std::exception);
}

// number_json writes whole doubles without a fraction, keeps real fractions and leaves 1e300 in
// exponent form.
TEST(PeerText, WholeNumbersAreWrittenAsIntegers) {
    EXPECT_EQ(number_json(12.0).dump(), "12");
    EXPECT_EQ(number_json(-3.0).dump(), "-3");
    EXPECT_EQ(number_json(0.0).dump(), "0");
    EXPECT_EQ(number_json(12.5).dump(), "12.5");
    EXPECT_EQ(number_json(1e300).dump(), "1e+300");
}

// flag reads a declared bool, or string text such as 'True' or 'false'; other text, another type
// or a missing name give nullopt.
TEST(MapProperties, FlagsAndAmountsWrittenAsText) {
    TmxProperties props;
    props.set({"b_true", "bool", true});
    props.set({"b_false", "bool", false});
    props.set({"t_true", "string", std::string("True")});
    props.set({"t_false", "string", std::string("false")});
    props.set({"t_other", "string", std::string("yes")});
    props.set({"i", "int", 3LL});
    props.set({"f", "float", 0.5});
    props.set({"t_number", "string", std::string("0.5")});
    props.set({"t_bad", "string", std::string("0.5x")});
    props.set({"t_empty", "string", std::string("")});
    props.set({"t_inf", "string", std::string("inf")});
    const std::pair<const char*, std::optional<bool>> flags[] = {
        {"b_true", true}, {"b_false", false}, {"t_true", true}, {"t_false", false},
        {"t_other", std::nullopt}, {"missing", std::nullopt}, {"i", std::nullopt},
    };
    for (const auto& [name, value] : flags) EXPECT_EQ(props.flag(name), value) << name;
    // amount reads int and float properties and strings holding a complete finite number; trailing
    // letters, empty text, 'inf', bools and missing names give nullopt.
    const std::pair<const char*, std::optional<double>> amounts[] = {
        {"i", 3.0}, {"f", 0.5}, {"t_number", 0.5}, {"t_bad", std::nullopt},
        {"t_empty", std::nullopt}, {"t_inf", std::nullopt}, {"b_true", std::nullopt}, {"missing", std::nullopt},
    };
    for (const auto& [name, value] : amounts) EXPECT_EQ(props.amount(name), value) << name;
}

}  // namespace
}  // namespace vd
