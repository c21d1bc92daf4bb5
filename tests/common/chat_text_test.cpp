/*
 * Checks chat text handling against tables of inputs. ChatText::clean must remove control and
 * direction characters, turn each bad byte into U+FFFD and trim the ends. Lengths and cuts count
 * characters rather than bytes, and Utf8 must read back what it writes.
 */
#include "common/chat_text.h"
#include "common/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace vd {
namespace {

// One row of the cleaning table: what labels a failure, in is the raw text and out is what
// ChatText::clean must return.
struct CleanCase {
    const char* what;
    std::string in;
    std::string out;
};

TEST(ChatText, CleaningDropsControlAndDirectionCharactersAndRepairsBrokenText) {
    const CleanCase cases[] = {
        {"plain text stays", "hello there", "hello there"},
        {"other scripts stay", "Καλημέρα мир 你好 こんにちは", "Καλημέρα мир 你好 こんにちは"},
        {"C0 controls, DEL and escape go", "a\tb\nc\r\x1b[31md\x7f", "abc[31md"},
        {"C1 controls go", "a\xC2\x85z\xC2\x9B" "b", "azb"},
        {"overrides and embeddings go", "user\u202Egnp.exe", "usergnp.exe"},
        {"isolates and marks go", "\u2066a\u2069\u200Eb\u200F\u061C", "ab"},
        {"invalid bytes become U+FFFD", "a\xFF" "b\xC3", "a\uFFFD" "b\uFFFD"},
        {"overlong forms are invalid", "\xC0\xAF", "\uFFFD\uFFFD"},
        {"surrogates are invalid", "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
        {"spaces at the ends go", "   hi  \t ", "hi"},
        {"nothing left is empty", "\x01\u202E \x02", ""},
    };
    // The label is streamed into each failure, so a broken row is named without counting indexes.
    for (const auto& c : cases) EXPECT_EQ(ChatText::clean(c.in), c.out) << c.what;
}

TEST(ChatText, LengthAndCutCountCharactersNotBytes) {
    const std::string greek = "αβγδε";  // 10 bytes
    EXPECT_EQ(Utf8::length(greek), 5u);
    // A cut at 3 keeps 6 bytes and never splits a letter; asking for 9 of the 5 letters returns
    // the text whole.
    EXPECT_EQ(ChatText::first_characters(greek, 3), "αβγ");
    EXPECT_EQ(ChatText::first_characters(greek, 9), greek);
    // An invalid byte still counts as one character, just as clean turns each one into a single
    // U+FFFD.
    EXPECT_EQ(Utf8::length("a\xFF" "b"), 3u);
}

TEST(Utf8, EncodesWhatItDecodes) {
    // These four code points take one, two, three and four bytes in UTF-8, so every encoded length
    // is covered.
    for (char32_t c : {U'A', U'\u00E9', U'\u4F60', U'\U0001F600'}) {
        std::string s;
        Utf8::append(s, c);
        std::size_t pos = 0;
        // next must consume exactly the bytes append wrote, which leaves pos at the end of s.
        EXPECT_EQ(Utf8::next(s, pos), c);
        EXPECT_EQ(pos, s.size());
    }
}

}  // namespace
}  // namespace vd
