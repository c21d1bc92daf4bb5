// The chat's parts without a window: the chat line's editing, the log, the bubbles, wrapping, and
// the chat as the game loop drives it (keys, sending, server messages, hostile ones).
#include "chat/chat.h"
#include "chat/chat_line.h"
#include "chat/chat_log.h"
#include "chat/speech_bubbles.h"
#include "chat/text_wrap.h"
#include "common/chat_text.h"
#include "common/print_line.h"
#include "common/utf8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vd {
namespace {

SDL_Event key(SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = sym;
    return e;
}

SDL_Event typed(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, text, sizeof(e.text.text) - 1);
    return e;
}

SDL_Event wheel(int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    return e;
}

// Printed lines while alive.
class Printed {
public:
    Printed() { set_line_sink(&Printed::sink, this); }
    ~Printed() { set_line_sink(nullptr, nullptr); }
    std::vector<std::string> lines;

private:
    static void sink(std::string_view line, void* self) { static_cast<Printed*>(self)->lines.emplace_back(line); }
};

ChatMessage said(const std::string& text, ChatKind kind = ChatKind::map) {
    ChatMessage m;
    m.kind = kind;
    m.from = "Ann";
    m.from_id = 7;
    m.text = text;
    return m;
}

// ---- the chat line ----

TEST(ChatLine, EditingKeysMoveTheCursorByCharacters) {
    struct Step {
        SDL_Event event;
        std::string text;
        std::size_t cursor;  // bytes
    };
    const Step steps[] = {
        {typed("héllo"), "héllo", 6},
        {key(SDLK_LEFT), "héllo", 5},
        {key(SDLK_HOME), "héllo", 0},
        {key(SDLK_RIGHT), "héllo", 1},
        {key(SDLK_RIGHT), "héllo", 3},          // over the two bytes of é
        {key(SDLK_BACKSPACE), "hllo", 1},       // removes é whole
        {typed("你"), "h你llo", 4},
        {key(SDLK_DELETE), "h你lo", 4},
        {key(SDLK_END), "h你lo", 6},
        {key(SDLK_RIGHT), "h你lo", 6},          // stays at the end
        {key(SDLK_DELETE), "h你lo", 6},
        {key(SDLK_HOME), "h你lo", 0},
        {key(SDLK_LEFT), "h你lo", 0},
        {key(SDLK_BACKSPACE), "h你lo", 0},
        {typed("\x1b\t\u202E"), "h你lo", 0},    // nothing a chat line may not hold
        {key(SDLK_BACKSPACE, true), "h你lo", 0},
        {key(SDLK_END), "h你lo", 6},
        {key(SDLK_BACKSPACE, true), "h你l", 5},  // held keys repeat
    };
    ChatLine line;
    line.open();
    for (const Step& step : steps) {
        EXPECT_EQ(line.handle_event(step.event), ChatLine::Result::none);
        EXPECT_EQ(line.text(), step.text);
        EXPECT_EQ(line.cursor(), step.cursor);
    }
    EXPECT_EQ(line.handle_event(key(SDLK_RETURN)), ChatLine::Result::send);
    EXPECT_FALSE(line.is_open());
    EXPECT_EQ(line.take(), "h你l");
    line.open();
    line.insert("bye");
    EXPECT_EQ(line.handle_event(key(SDLK_ESCAPE)), ChatLine::Result::close);
    EXPECT_EQ(line.take(), "");
}

// Ctrl+V and Shift+Insert paste the clipboard at the cursor as one line: breaks and tabs become
// spaces, what a typed line may not hold is left out, and the length cap holds.
TEST(ChatLine, PasteTakesTheClipboardAsOneLine) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    struct Case {
        const char* clipboard;
        SDL_Keycode sym;
        Uint16 mod;
        std::string expected;
    };
    const Case cases[] = {
        {"Καλημέρα привет 你好", SDLK_v, KMOD_LCTRL, "<Καλημέρα привет 你好>"},
        {"two\r\nlines\tand a tab", SDLK_INSERT, KMOD_RSHIFT, "<two  lines and a tab>"},
        {"bell\x07 and \u202Eoverride", SDLK_v, KMOD_RCTRL, "<bell and override>"},
        {"plain v", SDLK_v, KMOD_NONE, "<>"},               // a v without Ctrl is no paste
        {"insert alone", SDLK_INSERT, KMOD_NONE, "<>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clipboard);
        ASSERT_EQ(SDL_SetClipboardText(c.clipboard), 0) << SDL_GetError();
        ChatLine line;
        line.open();
        line.insert("<>");
        line.handle_event(key(SDLK_LEFT));
        SDL_Event paste = key(c.sym);
        paste.key.keysym.mod = c.mod;
        EXPECT_EQ(line.handle_event(paste), ChatLine::Result::none);
        EXPECT_EQ(line.text(), c.expected);
    }
    ChatLine full;
    full.open();
    const std::string long_text(5000, 'a');
    ASSERT_EQ(SDL_SetClipboardText(long_text.c_str()), 0);
    SDL_Event paste = key(SDLK_v);
    paste.key.keysym.mod = KMOD_LCTRL;
    full.handle_event(paste);
    EXPECT_EQ(full.text(), std::string(ChatText::MAX_CHARACTERS, 'a'));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(ChatLine, HoldsAtMostTwoHundredCharactersOfAnyWidth) {
    struct Case {
        const char* what;
        std::string piece;  // one character
    };
    for (const Case& c : {Case{"ASCII", "a"}, Case{"two bytes", "é"}, Case{"three bytes", "你"},
                          Case{"four bytes", "😀"}}) {
        ChatLine line;
        line.open();
        std::string many;
        for (int i = 0; i < 150; ++i) many += c.piece;
        line.insert(many);
        line.handle_event(typed(many.substr(0, c.piece.size() * 5).c_str()));
        line.insert(many);
        EXPECT_EQ(Utf8::length(line.text()), 200u) << c.what;
        EXPECT_EQ(line.text().size(), 200 * c.piece.size()) << c.what;
        // Room again after a deletion, at the cursor.
        line.handle_event(key(SDLK_HOME));
        line.handle_event(key(SDLK_DELETE));
        line.insert("zz");
        EXPECT_EQ(Utf8::length(line.text()), 200u) << c.what;
        EXPECT_EQ(line.text().substr(0, 1), "z") << c.what;
    }
}

// ---- the log ----

TEST(ChatLog, ClosedItShowsTheLastEightFadingAfterTenSeconds) {
    ChatLog log;
    for (int i = 0; i < 12; ++i) log.add(said("line " + std::to_string(i)));
    auto shown = log.visible(false);
    ASSERT_EQ(shown.size(), ChatLog::SHOWN);
    EXPECT_EQ(shown.front()->message.text, "line 4");
    EXPECT_EQ(shown.back()->message.text, "line 11");

    struct Age {
        double age, opacity;
    };
    for (const Age& a : {Age{0.0, 1.0}, Age{10.0, 1.0}, Age{10.5, 0.5}, Age{11.0, 0.0}, Age{60.0, 0.0}})
        EXPECT_DOUBLE_EQ(ChatLog::opacity(a.age), a.opacity) << a.age;

    log.update(10.5);
    log.add(said("fresh"));
    EXPECT_EQ(log.visible(false).size(), ChatLog::SHOWN);  // half faded lines still show
    log.update(0.6);
    shown = log.visible(false);
    ASSERT_EQ(shown.size(), 1u);  // only the fresh one is left
    EXPECT_EQ(shown.front()->message.text, "fresh");
    // Open, the faded lines are all there.
    EXPECT_EQ(log.visible(true).size(), ChatLog::SHOWN);
}

TEST(ChatLog, KeepsTwoHundredLinesAndScrollsWithinThem) {
    ChatLog log;
    for (int i = 0; i < 250; ++i) log.add(said(std::to_string(i)));
    EXPECT_EQ(log.size(), ChatLog::HISTORY);
    struct Step {
        int lines;
        std::size_t offset;
        const char* first;
        const char* last;
    };
    const Step steps[] = {
        {0, 0, "242", "249"},     {7, 7, "235", "242"},   {-3, 4, "238", "245"},
        {-100, 0, "242", "249"},  {1000, 192, "50", "57"}, {1, 192, "50", "57"},
    };
    for (const Step& s : steps) {
        log.scroll(s.lines);
        EXPECT_EQ(log.scroll_offset(), s.offset) << s.lines;
        const auto shown = log.visible(true);
        ASSERT_EQ(shown.size(), ChatLog::SHOWN);
        EXPECT_EQ(shown.front()->message.text, s.first);
        EXPECT_EQ(shown.back()->message.text, s.last);
    }
    // Closed, the log shows the newest lines whatever the scrolling.
    EXPECT_EQ(log.visible(false).back()->message.text, "249");
    // A reader looking back keeps the same lines when new ones arrive.
    log.scroll(-1000);
    log.scroll(3);
    log.add(said("new"));
    EXPECT_EQ(log.visible(true).back()->message.text, "246");
}

// ---- the bubbles ----

TEST(SpeechBubbles, ABubbleLastsFourSecondsAndANewLineReplacesIt) {
    SpeechBubbles bubbles;
    bubbles.say(Json(7), "hello");
    bubbles.say(Json("7"), "other id");  // ids are compared exactly: "7" is not 7
    bubbles.update(3.0);
    bubbles.say(Json(7), "again");
    ASSERT_NE(bubbles.text_of(Json(7)), nullptr);
    EXPECT_EQ(*bubbles.text_of(Json(7)), "again");
    bubbles.update(1.5);
    EXPECT_EQ(bubbles.text_of(Json("7")), nullptr);  // 4.5 s old: gone
    ASSERT_NE(bubbles.text_of(Json(7)), nullptr);    // 1.5 s old
    bubbles.update(2.4);
    EXPECT_NE(bubbles.text_of(Json(7)), nullptr);
    bubbles.update(0.2);
    EXPECT_EQ(bubbles.size(), 0u);
    for (int i = 0; i < 100; ++i) bubbles.say(Json(i), "crowd");
    EXPECT_EQ(bubbles.size(), SpeechBubbles::MAX_BUBBLES);
    EXPECT_NE(bubbles.text_of(Json(99)), nullptr);
    EXPECT_EQ(bubbles.text_of(Json(0)), nullptr);
}

// ---- wrapping ----

TEST(TextWrap, BreaksAtSpacesOrInsideWordsThatDoNotFit) {
    // Every character is 10 pixels wide.
    const TextWrap::Measure measure = [](std::string_view s) { return static_cast<int>(Utf8::length(s)) * 10; };
    struct Case {
        std::string text;
        int width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"short", 100, {"short"}},
        {"the quick brown fox", 100, {"the quick", "brown fox"}},
        {"abcdefghijklmnop", 50, {"abcde", "fghij", "klmno", "p"}},
        {"你好世界你好", 30, {"你好世", "界你好"}},
        {"a  b", 10, {"a", "b"}},
        {"x", 1, {"x"}},  // at least one character per line
        {"", 100, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(TextWrap::wrap(c.text, c.width, measure), c.lines) << c.text;
    EXPECT_EQ(TextWrap::wrap("aaaa bbbb cccc dddd", 40, measure, 2), (std::vector<std::string>{"aaaa", "bbbb"}));
}

// ---- the chat as the game loop drives it ----

class ChatTest : public ::testing::Test {
protected:
    std::vector<Json> sent;
    Chat chat{[this](const Json& m) { sent.push_back(m); }, Json(42), FallbackFont()};
};

TEST_F(ChatTest, WhileOpenEveryKeyIsTheChatsAndEnterSends) {
    chat.set_enabled(true);
    EXPECT_FALSE(chat.handle_event(key(SDLK_i), true));  // closed: the game's keys stay the game's
    EXPECT_FALSE(chat.handle_event(key(Chat::OPEN_KEY), false));  // a window has the keyboard
    EXPECT_FALSE(chat.typing());
    EXPECT_TRUE(chat.handle_event(key(Chat::OPEN_KEY), true));
    EXPECT_TRUE(chat.typing());
    for (SDL_Keycode game_key : {SDLK_i, SDLK_x, SDLK_z, SDLK_o, SDLK_SPACE, SDLK_LEFT, SDLK_RIGHT, SDLK_UP,
                                 SDLK_DOWN, SDLK_LCTRL, SDLK_F12})
        EXPECT_TRUE(chat.handle_event(key(game_key), true)) << SDL_GetKeyName(game_key);
    SDL_Event up = key(SDLK_x);
    up.type = SDL_KEYUP;
    EXPECT_TRUE(chat.handle_event(up, true));
    EXPECT_TRUE(chat.handle_event(typed("hi there"), true));
    EXPECT_TRUE(chat.handle_event(wheel(1), true));
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(chat.handle_event(key(SDLK_RETURN), true));
    EXPECT_FALSE(chat.typing());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].dump(), R"({"action":"chat","data":{"text":"hi there"}})");

    // Escape closes without sending; an empty or blank line is not sent.
    for (const char* text : {"", "   "}) {
        chat.handle_event(key(SDLK_KP_ENTER), true);
        chat.handle_event(typed(text), true);
        chat.handle_event(key(SDLK_RETURN), true);
    }
    chat.handle_event(key(SDLK_RETURN), true);
    chat.handle_event(typed("never"), true);
    EXPECT_TRUE(chat.handle_event(key(SDLK_ESCAPE), true));
    EXPECT_FALSE(chat.typing());
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(ChatTest, WithoutTheServersChatNothingOpensOrGoesOut) {
    EXPECT_FALSE(chat.handle_event(key(Chat::OPEN_KEY), true));
    EXPECT_FALSE(chat.typing());
    chat.set_enabled(true);
    chat.handle_event(key(Chat::OPEN_KEY), true);
    chat.set_enabled(false);
    EXPECT_FALSE(chat.typing());
    EXPECT_FALSE(chat.handle_event(typed("x"), true));
    EXPECT_TRUE(sent.empty());
}

TEST_F(ChatTest, PageKeysAndTheWheelScrollTheOpenLog) {
    chat.set_enabled(true);
    for (int i = 0; i < 30; ++i)
        chat.handle_message(Json{{"action", "chat_message"},
                                 {"data", {{"kind", "map"}, {"from", "Ann"}, {"from_id", 7}, {"text", std::to_string(i)}}}});
    chat.handle_event(key(Chat::OPEN_KEY), true);
    chat.handle_event(key(SDLK_PAGEUP), true);
    EXPECT_EQ(chat.log().scroll_offset(), static_cast<std::size_t>(Chat::PAGE));
    chat.handle_event(wheel(2), true);
    EXPECT_EQ(chat.log().scroll_offset(), static_cast<std::size_t>(Chat::PAGE + 2));
    chat.handle_event(wheel(-1), true);
    chat.handle_event(key(SDLK_PAGEDOWN), true);
    EXPECT_EQ(chat.log().scroll_offset(), 1u);
    EXPECT_TRUE(chat.typing());
}

TEST_F(ChatTest, MessagesArePrintedLoggedAndSaidOnesGetABubble) {
    Printed printed;
    const Json said_line{{"action", "chat_message"},
                         {"data", {{"kind", "map"}, {"from", "Ann"}, {"from_id", 7}, {"text", "hello\x1b[2J"}}}};
    const Json whisper{{"action", "chat_message"},
                       {"data", {{"kind", "whisper"}, {"from", "Bob"}, {"from_id", 8}, {"to", "Me"}, {"text", "psst"}}}};
    const Json notice{{"action", "chat_message"}, {"data", {{"kind", "system"}, {"text", "No player named X is online."}}}};
    for (const Json& m : {said_line, whisper, notice}) chat.handle_message(m);
    EXPECT_EQ(printed.lines, (std::vector<std::string>{"[Chat] Ann: hello[2J", "[Chat] Bob: psst",
                                                       "[Chat] Server: No player named X is online."}));
    EXPECT_EQ(chat.log().size(), 3u);
    ASSERT_NE(chat.bubbles().text_of(Json(7)), nullptr);
    EXPECT_EQ(*chat.bubbles().text_of(Json(7)), "hello[2J");
    EXPECT_EQ(chat.bubbles().size(), 1u);  // whispers and notices are not said aloud
    EXPECT_EQ(ChatView::label(chat.log().visible(true)[1]->message, Json(42)), "[From Bob] psst");
    ChatMessage mine = chat.log().visible(true)[1]->message;
    mine.from_id = 42;
    EXPECT_EQ(ChatView::label(mine, Json(42)), "[To Me] psst");
}

TEST_F(ChatTest, HostileMessagesChangeNothingButAPrintedLine) {
    Json nested = Json::array();
    for (int i = 0; i < 200; ++i) nested = Json::array({nested});
    const Json hostile[] = {
        Json{{"action", "chat_message"}},
        Json{{"action", "chat_message"}, {"data", "hello"}},
        Json{{"action", "chat_message"}, {"data", nested}},
        Json{{"action", "chat_message"}, {"data", {{"kind", "map"}, {"from", "A"}, {"text", nested}}}},
        Json{{"action", "chat_message"}, {"data", {{"kind", 3}, {"from", "A"}, {"text", "x"}}}},
        Json{{"action", "chat_message"}, {"data", {{"kind", "shout"}, {"from", "A"}, {"text", "x"}}}},
        Json{{"action", "chat_message"}, {"data", {{"kind", "map"}, {"from", {{"a", 1}}}, {"text", "x"}}}},
        Json{{"action", "chat_message"}, {"data", {{"kind", "map"}, {"text", "no speaker"}}}},
        Json{{"action", "chat_message"}, {"data", {{"kind", "map"}, {"from", "\x01\x02"}, {"text", "x"}}}},
        Json{{"action", "chat_message"}, {"data", {{"kind", "map"}, {"from", "A"}, {"text", std::string(1 << 20, 'x')}}}},
        Json{{"action", "chat_message"}, {"data", {{"kind", "map"}, {"from", "A"}, {"text", "\x1b\x07\u202E"}}}},
        Json{{"action", "chat_message"}, {"data", {{"kind", "system"}, {"text", 12}}}},
    };
    for (const Json& m : hostile) {
        Printed printed;
        chat.handle_message(m);
        ASSERT_EQ(printed.lines.size(), 1u) << m.dump().substr(0, 120);
        EXPECT_EQ(printed.lines[0].rfind("[Chat] Skipped a chat message: ", 0), 0u) << printed.lines[0];
    }
    EXPECT_EQ(chat.log().size(), 0u);
    EXPECT_EQ(chat.bubbles().size(), 0u);

    // What can be shown is bounded: a long name and text are cut, a bad id gives no bubble.
    Printed printed;
    chat.handle_message(Json{{"action", "chat_message"},
                             {"data", {{"kind", "map"}, {"from", std::string(300, 'N')}, {"from_id", Json::array()},
                                       {"text", std::string(3000, 'y')}}}});
    ASSERT_EQ(printed.lines.size(), 1u);
    EXPECT_EQ(printed.lines[0], "[Chat] " + std::string(ChatMessage::MAX_NAME_CHARACTERS, 'N') + ": " +
                                    std::string(200, 'y'));
    EXPECT_EQ(chat.bubbles().size(), 0u);
    EXPECT_EQ(chat.log().size(), 1u);
}

}  // namespace
}  // namespace vd
