// Waiting for the server without freezing, and failures in words: the shared pieces (server text
// made harmless, the message line, the wait on a worker) and each front-end screen's waits against
// a scripted server, an unreachable one and a silent one.
#include "core/resource_path.h"
#include "gfx/raster.h"
#include "network/game_client.h"
#include "ui/busy_indicator.h"
#include "ui/character_creation.h"
#include "ui/character_selection.h"
#include "ui/connection_line.h"
#include "ui/login.h"
#include "ui/menu.h"
#include "ui/message_line.h"
#include "ui/screen_text.h"
#include "ui/server_wait.h"
#include "ui/user_creation.h"
#include "ui_test_support.h"

#include "audio/audio_manager.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vd {
namespace {
using namespace vd::test;

// Kept as raw UTF-8 bytes so expected strings can be built by concatenation; the length checks add
// ELLIPSIS.size(), its byte count, not one.
const std::string ELLIPSIS = "\xE2\x80\xA6";

// A loopback port where nobody listens (a server was there a moment ago).
int closed_port() {
    // Only the port number leaves this function; `gone` is destroyed on return, which is what
    // leaves the port without a listener for the tests that need a refused connection.
    LoopbackServer gone;
    return gone.port();
}

// Listens on `port` (connections wait in the backlog, never answered) for as long as it lives.
class BareListener {
public:
    // Makes a listening socket that never accepts, so a client's connect completes against the
    // kernel's backlog while nothing is ever read or answered.
    explicit BareListener(int port) {
        // A failed socket() leaves fd_ at -1; bind then fails on that descriptor, so ok_ ends up
        // false for either failure.
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // SO_REUSEADDR lets the bind succeed on a port whose earlier server may still have
        // connections lingering in TIME_WAIT.
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        // The port is taken as int and narrowed to 16 bits, then put in network byte order as
        // sockaddr_in requires.
        addr.sin_port = htons(static_cast<uint16_t>(port));
        // Bound to loopback only, the same address every client in these tests uses.
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The && short-circuits, so listen runs only after a successful bind; the backlog of 8
        // holds the pending connections that are never accepted.
        ok_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(fd_, 8) == 0;
    }
    // Closing the descriptor stops the listening; the port is free again once the object leaves
    // scope.
    ~BareListener() { ::close(fd_); }
    // Callers check this before relying on the listener, because the bind can fail if the port has
    // been taken in the meantime.
    bool ok() const { return ok_; }

private:
    // The listening descriptor, or -1 until socket() succeeds.
    int fd_ = -1;
    // True only when both bind and listen succeeded.
    bool ok_ = false;
};

// One kind of server for a screen's request: what the screen then shows, and a line it prints.
struct ServerCase {
    // Label added to failure messages, naming the case.
    const char* what;
    // The loopback port the client under test connects to.
    int port;
    // The exact text the screen's message must hold once the wait has ended.
    std::string shown;
    // A printed line, or the start of one, that the case expects in the captured output; cases
    // that do not check output leave it empty.
    const char* printed = "";
};

// A server that hangs up when a line with `action` comes.
LoopbackServer hangs_up_on(const std::string& action) {
    // `action` is captured by value because the server keeps the handler after this function
    // returns. The match includes both quotes, so "login" does not match an action such as
    // "login_x", and it assumes the client writes JSON with no spaces around the colon. The server
    // is returned as a prvalue, so C++17 elision builds it directly in the caller's variable.
    return LoopbackServer([action](LoopbackServer& server, int conn, const std::string& line) {
        if (line.find("\"action\":\"" + action + "\"") != std::string::npos) server.close_connection(conn);
    });
}

// A scripted server that says nothing, and a client connected to it.
struct SilentServer {
    // Declared before `client`, so the server exists and has its port when `client` is
    // initialised; destruction runs in reverse, taking the client down first.
    LoopbackServer server;
    GameClient client{"127.0.0.1", server.port()};
    // Connects, then blocks until the server has seen the connection, so tests can address it as
    // connection 0 with send_line right away.
    SilentServer() {
        client.connect();
        server.wait_for_connections(1);
    }
};

// The message was drawn: its rectangle lies inside `inside`, and pixels of its text colour are there.
::testing::AssertionResult drawn_inside(SDL_Surface* screen, const MessageLine& message, const SDL_Rect& inside) {
    // Three checks in turn: something was drawn, it lies wholly inside `inside`, and at least 10
    // of its pixels are close to the message colour.
    const SDL_Rect r = message.drawn_rect();
    // A zero or negative size is how the message reports that it drew nothing.
    if (r.w <= 0 || r.h <= 0) return ::testing::AssertionFailure() << "\"" << message.text() << "\" was not drawn";
    // Containment is checked on all four edges; a rectangle exactly equal to `inside` passes.
    if (r.x < inside.x || r.y < inside.y || r.x + r.w > inside.x + inside.w || r.y + r.h > inside.y + inside.h)
        return ::testing::AssertionFailure() << "\"" << message.text() << "\" drawn at " << r.x << "," << r.y << " "
                                             << r.w << "x" << r.h << " outside its area";
    // Each channel may differ by up to 7 to allow for antialiased text edges: with a wanted colour
    // of 200,60,60, a pixel of 195,66,60 counts, and one of 190,60,60 does not.
    const SDL_Color want = message.colour();
    int matching = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
            const SDL_Color c = get_pixel(screen, x, y);
            matching += std::abs(c.r - want.r) < 8 && std::abs(c.g - want.g) < 8 && std::abs(c.b - want.b) < 8;
        }
    // Ten pixels is a small floor that still rules out an empty or fully clipped rectangle.
    if (matching < 10) return ::testing::AssertionFailure() << "no text of \"" << message.text() << "\" on screen";
    return ::testing::AssertionSuccess();
}

// The whole surface, for messages whose position anywhere on screen is acceptable.
SDL_Rect whole(SDL_Surface* s) { return {0, 0, s->w, s->h}; }

// A message that has been set and drawn on a frame since.
bool on_screen(const MessageLine& message) { return !message.empty() && message.drawn_rect().w > 0; }

// ---- the shared pieces -----------------------------------------------------------------------

TEST(ScreenText, ServerTextIsMadeHarmlessAndCut) {
    // Each case gives the raw server text, a limit in characters, and the exact expected result.
    struct Case {
        const char* what;
        std::string in;
        std::size_t limit;
        std::string out;
    };
    // Each control byte in the "controls" case becomes one '?', so four controls give four
    // question marks while the printable "[2J" stays. The cut keeps limit-1 characters and adds
    // the ellipsis: "abcdef" at limit 5 gives "abcd" plus ellipsis, five characters in all. The
    // limit counts characters, not bytes, which is why four two-byte characters cut at 3 keep two
    // whole characters rather than splitting one. In the invalid cases each byte that cannot start
    // a valid sequence becomes its own replacement sequence, so two bad bytes give two.
    const Case cases[] = {
        {"plain", "Name is already taken", 120, "Name is already taken"},
        {"controls", "bad\x01\x1b[2J\nend\x7f", 120, "bad??[2J?end?"},
        {"C1 control", "a\xC2\x85" "b", 120, "a?b"},
        {"bidi override", "x\xE2\x80\xAEy\xE2\x81\xA6z", 120, "x?y?z"},
        {"invalid UTF-8", "a\xFF\xC3(b", 120, "a\xEF\xBF\xBD\xEF\xBF\xBD(b"},
        {"overlong form", "\xC0\xAF", 120, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"exactly the limit", "abcde", 5, "abcde"},
        {"one past the limit", "abcdef", 5, "abcd" + ELLIPSIS},
        {"cut between characters", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 3, "\xC3\xA9\xC3\xA9" + ELLIPSIS},
        {"accents and CJK stay", "\xC3\xA9\xE5\x90\x8D", 120, "\xC3\xA9\xE5\x90\x8D"},
    };
    for (const Case& c : cases) EXPECT_EQ(ScreenText::from_server(c.in, c.limit), c.out) << c.what;
    // With no limit given, the default REASON_LIMIT applies: 100000 'a's come back as
    // REASON_LIMIT-1 bytes of 'a' plus the ellipsis bytes.
    EXPECT_EQ(ScreenText::from_server(std::string(100000, 'a')).size(), ScreenText::REASON_LIMIT - 1 + ELLIPSIS.size());
    // rfind(prefix, 0) == 0 tests only that the text starts with the prefix; whatever follows it
    // is left free.
    EXPECT_EQ(ScreenText::unreachable("example.org", 5000).rfind("Cannot reach the server at example.org:5000. ", 0), 0u);
}

class Widgets : public UiTest {};

// Each case draws one message into an area and checks that it stays inside, that every wrapped
// line fits the padded width, and that the need to cut matches the case's flag.
TEST_F(Widgets, MessageLineWrapsInsideItsAreaAndCutsWhatDoesNotFit) {
    // Measured with the same 18 px font that is passed to draw, so the wrap widths checked below
    // are the ones actually drawn.
    const Font font = Font::system(config().FONT_NAME, 18);
    SDL_Surface* screen = window().surface();
    struct Case {
        const char* what;
        std::string text;
        SDL_Rect area;
        bool cut;
    };
    // "one long word" needs breaking inside a word to fit 200 px; "too many lines" wraps into more
    // lines than a 60 px high area can hold, so it must be cut.
    const Case cases[] = {
        {"short", "Login failed: Wrong password", {100, 300, 440, 120}, false},
        {"two lines", ScreenText::unreachable("127.0.0.1", 5000), {100, 300, 440, 120}, false},
        {"one long word", std::string(300, 'W'), {20, 20, 200, 400}, false},
        {"too many lines", ScreenText::from_server(std::string(119, 'x') + " " + std::string(119, 'y')), {20, 20, 150, 60}, true},
    };
    for (const Case& c : cases) {
        MessageLine line;
        line.show(c.text);
        // Cleared to black for each case, so the border checks see only this case's drawing.
        fill_rect(screen, whole(screen), SDL_Color{0, 0, 0, 255});
        // draw returns the rectangle it covered, which must not be taller than the area.
        const SDL_Rect r = line.draw(screen, font, c.area);
        EXPECT_TRUE(drawn_inside(screen, line, c.area)) << c.what;
        // The usable width is the area width less PAD on each side; every wrapped line must
        // measure no wider than that.
        for (const std::string& l : MessageLine::wrap(font, c.text, c.area.w - 2 * MessageLine::PAD))
            EXPECT_LE(font.size(l).first, c.area.w - 2 * MessageLine::PAD) << c.what;
        // Nothing at all outside the area: the row under it and the column beside it stay black.
        for (int x = c.area.x; x < c.area.x + c.area.w; ++x) EXPECT_EQ(get_pixel(screen, x, c.area.y + c.area.h).r, 0) << c.what;
        // The row just below the area and the column just right of it must keep red 0; any text
        // spilling over the edges would show there.
        for (int y = c.area.y; y < c.area.y + c.area.h; ++y) EXPECT_EQ(get_pixel(screen, c.area.x + c.area.w, y).r, 0) << c.what;
        // Whole lines that fit the padded height, with integer division rounding down: an inner
        // height of 100 and a line height of 22 give 4.
        const std::size_t fits = static_cast<std::size_t>((c.area.h - 2 * MessageLine::PAD) / font.height());
        // Ties each case's cut flag to the real measure, so a flag that disagrees with the wrapped
        // line count fails here.
        EXPECT_EQ(MessageLine::wrap(font, c.text, c.area.w - 2 * MessageLine::PAD).size() > fits, c.cut) << c.what;
        EXPECT_LE(r.h, c.area.h) << c.what;
    }
    // An area too small for one line draws nothing.
    MessageLine line;
    line.show("Hello");
    // A 5 px high area cannot hold one line, so draw reports zero width, the same sign
    // drawn_inside treats as nothing drawn.
    EXPECT_EQ(line.draw(screen, font, SDL_Rect{0, 0, 300, 5}).w, 0);
}

TEST_F(Widgets, BusyIndicatorTurnsAndStaysInItsArea) {
    // At time 0 the first dot is lit.
    EXPECT_EQ(BusyIndicator::lit_dot(0.0), 0);
    // 3.5 dot-lengths into a turn lights dot 3, so the index rounds down.
    EXPECT_EQ(BusyIndicator::lit_dot(BusyIndicator::TURN_SECONDS / BusyIndicator::DOTS * 3.5), 3);
    // Two whole turns bring it back to dot 0: the index wraps around every TURN_SECONDS.
    EXPECT_EQ(BusyIndicator::lit_dot(BusyIndicator::TURN_SECONDS * 2), 0);
    const Font font = Font::system(config().FONT_NAME, 18);
    SDL_Surface* screen = window().surface();
    const SDL_Rect area{100, 200, 300, 80};
    // The label carries an ellipsis, as the real wait labels do, so its multi-byte text is
    // measured as well.
    const SDL_Rect r = BusyIndicator::draw(screen, font, "Logging in\xE2\x80\xA6", area, 0.3);
    EXPECT_GT(r.w, 0);
    // Left, right and bottom edges are checked against the area; the top is not.
    EXPECT_GE(r.x, area.x);
    EXPECT_LE(r.x + r.w, area.x + area.w);
    EXPECT_LE(r.y + r.h, area.y + area.h);
}

class Waits : public UiTest {};

TEST_F(Waits, ServerWaitEndsWithTheReplyWithNothingOrWithTheUnreachableServer) {
    // Only "ping" gets an answer; any other action is received and left unanswered, which the
    // cancelled "first" request relies on.
    LoopbackServer server(answer([](const Json& m) -> std::vector<Json> {
        if (string_or(m, "action", "") == "ping") return {{{"action", "pong"}}};
        return {};
    }));
    GameClient client("127.0.0.1", server.port());
    client.connect();
    // Polls until the wait reports, for at most a minute.
    auto finish = [](ServerWait& wait) {
        const Uint64 until = SDL_GetTicks64() + 60000;
        while (SDL_GetTicks64() < until) {
            // poll gives an outcome once the worker's request has ended; until then it returns
            // nothing.
            if (auto outcome = wait.poll()) return outcome;
            SDL_Delay(5);
        }
        return std::optional<ServerWait::Outcome>();
    };
    ServerWait wait(client);
    // The label and the waiting flag are set as soon as start returns, while the request is still
    // running.
    wait.start("Pinging", [&client] { return client.request(Json{{"action", "ping"}}, std::string("pong"), 5.0); });
    EXPECT_TRUE(wait.waiting());
    EXPECT_EQ(wait.label(), "Pinging");
    auto outcome = finish(wait);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->ending, ServerWait::Ending::replied);
    EXPECT_EQ(string_or(*outcome->reply, "action", ""), "pong");
    EXPECT_FALSE(wait.waiting());

    // No message is sent; the request only waits 0.2 s for a reply that never comes, and so ends
    // as no_reply.
    wait.start("Nothing", [&client] { return client.request(std::nullopt, std::string("never"), 0.2); });
    outcome = finish(wait);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->ending, ServerWait::Ending::no_reply);

    // A cancelled wait never reports; the next one runs after it, in order, and reports.
    wait.start("First", [&client] { return client.request(Json{{"action", "first"}}, std::string("never"), 0.5); });
    wait.cancel();
    EXPECT_FALSE(wait.poll());
    // Queued behind the cancelled request, so it runs only once that one's 0.5 s timeout has
    // passed.
    wait.start("Second", [&client] { return client.request(Json{{"action", "ping"}}, std::string("pong"), 5.0); });
    outcome = finish(wait);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->ending, ServerWait::Ending::replied);
    // Three lines reached the server: the first ping, then "first", then the second ping; the
    // "Nothing" request sent none, which is why "first" is at index 1.
    const auto lines = server.all_lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[1].find("first"), std::string::npos);
    EXPECT_NE(lines[2].find("ping"), std::string::npos);

    // Told at once, while the request still waits: it would wait ten minutes (it ends with the
    // client at the end of the test), and the wait above gives up after one.
    GameClient nowhere("127.0.0.1", closed_port());
    ServerWait lost(nowhere);
    lost.start("Sending", [&nowhere] {
        nowhere.send_json(Json{{"action", "ping"}});
        return nowhere.request(std::nullopt, std::string("pong"), 600.0);
    });
    // The expected label is not the "Sending" passed to start, unlike the connected client above.
    EXPECT_EQ(lost.label(), "Connecting\xE2\x80\xA6");
    outcome = finish(lost);
    ASSERT_TRUE(outcome);
    // Reported as unreachable with an error text, well inside finish's minute, although the
    // request itself would wait 600 s.
    EXPECT_EQ(outcome->ending, ServerWait::Ending::unreachable);
    EXPECT_FALSE(outcome->error.empty());
}

// ---- the login screen ----------------------------------------------------------------------

class LoginWaits : public UiTest {
protected:
    // Queues the events; the screen reads them on its following frames. Tab moves from the
    // username field to the password field before the password is typed. It is static so the step
    // lambdas can call it without capturing anything.
    static void type_and_log_in() {
        push_text("hero01");
        push_key(SDLK_TAB);
        push_text("sesame99");
        push_key(SDLK_RETURN);
    }
    // The picture's area and what lies under it down to the connection line: where messages go.
    static SDL_Rect message_bounds(const Login& login) { return login.message_area(); }
};

// What the login screen shows for each way a server can fail the request, drawn inside its area.
TEST_F(LoginWaits, UnreachableSilentAndHangingUpServersAreShownOnTheScreen) {
    // A server that listens and never replies, one that hangs up on the login request, and a port
    // with no listener cover the three failures.
    LoopbackServer silent;
    LoopbackServer hanging_up = hangs_up_on("login");
    const int port = closed_port();
    const ServerCase cases[] = {
        {"unreachable", port, ScreenText::unreachable("127.0.0.1", port), "[!] Cannot send: failed to reconnect: "},
        {"silent", silent.port(), "The server did not answer in time. Please try again.", "[!] Request timed out"},
        {"hangs up", hanging_up.port(), "The connection to the server was lost. Please try again.", "[!] Server disconnected"},
    };
    for (const ServerCase& c : cases) {
        // lines_ collects output across all cases, so only the lines printed after this mark count
        // for this case.
        const std::size_t lines_before = lines_.size();
        GameClient client("127.0.0.1", c.port);
        Login login(window(), client);
        StepScript steps;
        // A step with only an action runs on the first frame of the Login screen.
        steps.then("Login", [] { type_and_log_in(); })
            .then("Login", [&] { return on_screen(login.message()) && !login.waiting(); },
                  [&] {
                      EXPECT_TRUE(drawn_inside(window().surface(), login.message(), message_bounds(login))) << c.what;
                      push_key(SDLK_ESCAPE);
                  });
        login.set_frame_hook(steps.hook(20000));
        EXPECT_TRUE(login.run().empty()) << c.what;
        EXPECT_TRUE(steps.finished()) << c.what;
        EXPECT_EQ(login.message().text(), c.shown) << c.what;
        EXPECT_GE(lines_.count_prefix_since(lines_before, c.printed), 1u) << c.what;
        // The typed password must never show up in any printed line.
        EXPECT_FALSE(any_line_contains(lines_, "sesame99")) << c.what;
    }
}

TEST_F(LoginWaits, UnreachableServerIsNamedOnScreenAndTheConnectionLineShowsIt) {
    const int port = closed_port();
    GameClient client("127.0.0.1", port);
    Login login(window(), client);
    // No attempt has been made yet, so there is no connection line to show.
    EXPECT_EQ(login.connection_line(), "");
    bool drawn = false;
    // Starts at 1 so that if the step never runs, the check for zero fails.
    std::size_t timed_out_when_shown = 1;
    StepScript steps;
    steps.then("Login", [] { type_and_log_in(); })
        .then("Login", [&] { return on_screen(login.message()) && !login.waiting(); },
              [&] {
                  drawn = drawn_inside(window().surface(), login.message(), message_bounds(login));
                  // Told at once: the login request still waits for its reply.
                  timed_out_when_shown = lines_.count("[!] Request timed out");
                  push_key(SDLK_ESCAPE);
              });
    login.set_frame_hook(steps.hook());
    EXPECT_TRUE(login.run().empty());
    EXPECT_EQ(timed_out_when_shown, 0u);
    EXPECT_TRUE(drawn);
    EXPECT_EQ(login.message().text(), ScreenText::unreachable("127.0.0.1", port));
    EXPECT_NE(login.message().text().find("127.0.0.1:" + std::to_string(port)), std::string::npos);
    EXPECT_EQ(login.connection_line(), "Server unreachable: 127.0.0.1:" + std::to_string(port));
    // The connection's own lines are as they were.
    EXPECT_EQ(lines_.count("Login clicked: hero01"), 1u);
    EXPECT_EQ(lines_.count("[DEBUG] Sending login request for hero01"), 1u);
    EXPECT_EQ(lines_.count_prefix("[!] Cannot send: failed to reconnect: "), 1u);

    // The line goes once a later attempt connects.
    BareListener listener(port);
    ASSERT_TRUE(listener.ok());
    client.connect();
    // A successful connect clears the unreachable line.
    EXPECT_EQ(login.connection_line(), "");
}

TEST_F(LoginWaits, SilentServerKeepsTheScreenAliveThenSaysItDidNotAnswer) {
    SilentServer quiet;
    LoopbackServer& server = quiet.server;
    GameClient& client = quiet.client;
    Login login(window(), client);
    // Counted by the wrapper hook below, and read by the second step's condition.
    long waiting_frames = 0;
    std::string label;
    StepScript steps;
    steps.then("Login", [] { type_and_log_in(); })
        .then("Login", [&] { return waiting_frames == 20; },
              [&] {
                  label = login.waiting_label();
                  // Focus is still on the password field, so "!" is added to it: "sesame99" has 8
                  // characters and becomes 9, which the test checks at the end.
                  push_text("!");  // typing goes on during the wait
              })
        .then("Login", [&] { return on_screen(login.message()); },
              [&] {
                  EXPECT_TRUE(drawn_inside(window().surface(), login.message(), message_bounds(login)));
                  push_key(SDLK_ESCAPE);
              });
    Uint64 first_waiting_ms = 0, last_waiting_ms = 0;
    // Counts frames while the screen waits and records the first and last such times, then hands
    // the frame to the step script. The script's hook is moved into the lambda by the
    // init-capture, so it lives as long as the screen's hook.
    login.set_frame_hook([&, inner = steps.hook(20000)](std::string_view name) {
        if (login.waiting()) {
            ++waiting_frames;
            last_waiting_ms = SDL_GetTicks64();
            if (!first_waiting_ms) first_waiting_ms = last_waiting_ms;
        }
        inner(name);
    });
    EXPECT_TRUE(login.run().empty());
    ASSERT_TRUE(steps.finished());
    EXPECT_EQ(label, "Logging in\xE2\x80\xA6");
    // More than the 20 frames at which the step fired, so frames kept coming after that point too.
    EXPECT_GT(waiting_frames, 20);
    // Frames went on through the request's five seconds, however fast the machine draws them.
    EXPECT_GE(last_waiting_ms - first_waiting_ms, 4500u);
    EXPECT_EQ(login.password_length(), 9u);
    EXPECT_EQ(login.message().text(), "The server did not answer in time. Please try again.");
    EXPECT_EQ(lines_.count("[!] Request timed out"), 1u);
    EXPECT_EQ(lines_.count("[DEBUG] Login failed for hero01"), 1u);
    // Exactly one login request reached the server: the wait did not send it again.
    EXPECT_EQ(received(server, "login").size(), 1u);
    EXPECT_FALSE(any_line_contains(lines_, "sesame99"));
}

TEST_F(LoginWaits, EscapeStopsTheWaitAndTheScreenStaysUsable) {
    SilentServer quiet;
    GameClient& client = quiet.client;
    Login login(window(), client);
    StepScript steps;
    steps.then("Login", [] { type_and_log_in(); })
        .then("Login", [&] { return login.waiting(); }, [] { push_key(SDLK_ESCAPE); })
        .then("Login", [&] { return !login.waiting(); },
              [&] {
                  EXPECT_EQ(login.message().text(), "Login cancelled.");
                  // Backspace removes one character from the 8-character password, leaving the 7
                  // checked below.
                  push_key(SDLK_BACKSPACE);  // the screen takes input again
                  push_key(SDLK_ESCAPE);     // and Escape leaves it
              });
    login.set_frame_hook(steps.hook());
    EXPECT_TRUE(login.run().empty());
    ASSERT_TRUE(steps.finished());
    EXPECT_EQ(login.password_length(), 7u);
    EXPECT_TRUE(login.message().empty());  // the change took the message away
}

// One Login screen is reused for every case; each run ends on Escape and the next case runs the
// same screen again.
TEST_F(LoginWaits, RefusalReasonsFromTheServerAreShownHarmlessAndShort) {
    SilentServer quiet;
    LoopbackServer& server = quiet.server;
    GameClient& client = quiet.client;
    Login login(window(), client);
    struct Case {
        Json reply;
        std::string printed, shown;
    };
    const std::string long_reason(300, 'r');
    const Case cases[] = {
        {{{"action", "login_failed"}, {"reason", "Wrong password"}}, "Login failed: Wrong password", "Login failed: Wrong password"},
        {{{"action", "login_failed"}}, "Login failed: Unknown", "Login failed: Unknown"},
        {{{"action", "login_failed"}, {"reason", "no\x1b[2Jway"}}, "Login failed: no?[2Jway", "Login failed: no?[2Jway"},
        {{{"action", "login_failed"}, {"reason", long_reason}}, "Login failed: " + long_reason,
         "Login failed: " + std::string(ScreenText::REASON_LIMIT - 1, 'r') + ELLIPSIS},
    };
    for (const Case& c : cases) {
        // The reply is sent before the run, with no login request from this screen; the screen
        // shows it all the same.
        server.send_line(0, c.reply.dump());
        StepScript steps;
        // Matches the exact expected text, so the previous case's message still on screen cannot
        // satisfy the step.
        steps.then("Login", [&] { return login.message().text() == c.shown && on_screen(login.message()); },
                   [&] {
                       EXPECT_TRUE(drawn_inside(window().surface(), login.message(), message_bounds(login))) << c.shown;
                       push_key(SDLK_ESCAPE);
                   });
        login.set_frame_hook(steps.hook());
        login.run();
        EXPECT_TRUE(steps.finished()) << c.shown;
        // The printed line keeps the full reason and only the shown text is cut; each case's
        // printed line is distinct, so the count stays at one.
        EXPECT_EQ(lines_.count(c.printed), 1u);
    }
}

// ---- the sign-up form ----------------------------------------------------------------------

class SignupWaits : public UiTest {
protected:
    // Every entry is followed by Tab; an empty entry types nothing and leaves its field blank.
    // After six entries, focus is on the sign-up button.
    static void type_form(const std::vector<std::string>& texts) {
        for (const std::string& t : texts) {
            if (!t.empty()) push_text(t);
            push_key(SDLK_TAB);
        }
    }
    // A client for loopback port 1, shared by the validation cases.
    GameClient offline_{"127.0.0.1", 1};
};

TEST_F(SignupWaits, EachRuleIsShownBesideItsFieldInItsOwnWords) {
    struct Case {
        std::vector<std::string> texts;  // first, last, user, email, password, confirmation
        std::string field, message;
    };
    // Each case breaks exactly one rule: an empty name, a 3-character username, a hyphen in the
    // username, an email with no dot after the @, a 5-character password, or a confirmation with a
    // trailing space.
    const Case cases[] = {
        {{"", "Lovelace", "ada_1815", "ada@engine.uk", "analytical", "analytical"}, "first_name", "First/Last name cannot be empty"},
        {{"Ada", "", "ada_1815", "ada@engine.uk", "analytical", "analytical"}, "last_name", "First/Last name cannot be empty"},
        {{"Ada", "Lovelace", "ada", "ada@engine.uk", "analytical", "analytical"}, "username", "Username must be at least 6 characters"},
        {{"Ada", "Lovelace", "ada-1815", "ada@engine.uk", "analytical", "analytical"}, "username",
         "Username must be 3-12 chars, letters/numbers/_ only"},
        {{"Ada", "Lovelace", "ada_1815", "ada@engine", "analytical", "analytical"}, "email", "Invalid email"},
        {{"Ada", "Lovelace", "ada_1815", "ada@engine.uk", "short", "short"}, "password", "Password must be at least 6 characters"},
        {{"Ada", "Lovelace", "ada_1815", "ada@engine.uk", "analytical", "analytical "}, "confirm_password", "Passwords do not match"},
    };
    for (const Case& c : cases) {
        UserCreation form(window(), offline_);
        // The first and last name cases print the same text, so the count is taken relative to
        // what was printed before this case.
        const std::size_t printed_before = lines_.count("[!] Validation failed: " + c.message);
        bool drawn = false;
        StepScript steps;
        steps.then("UserCreation", [&] {
                 type_form(c.texts);
                 push_key(SDLK_RETURN);  // on sign_up_btn
             })
            .then("UserCreation", [&] { return on_screen(form.field_message()); },
                  [&] {
                      SDL_Surface* screen = window().surface();
                      drawn = drawn_inside(screen, form.field_message(), whole(screen));
                      // Beside or under its own field: it overlaps the field's rows or starts right under it.
                      const SDL_Rect* f = form.layout().rect(c.field);
                      const SDL_Rect r = form.field_message().drawn_rect();
                      // The message must overlap the field's rows or start within 4 px below it:
                      // with a field at y 200 and height 30, it needs r.y < 234 and r.y + r.h >
                      // 200.
                      drawn = drawn && f && r.y < f->y + f->h + 4 && r.y + r.h > f->y;
                      push_key(SDLK_ESCAPE);
                  });
        form.set_frame_hook(steps.hook());
        form.run();
        EXPECT_TRUE(steps.finished()) << c.message;
        EXPECT_TRUE(drawn) << c.message;
        EXPECT_EQ(form.field_problem_field(), c.field) << c.message;
        EXPECT_EQ(form.field_message().text(), c.message);
        EXPECT_EQ(lines_.count("[!] Validation failed: " + c.message), printed_before + 1);
        // Typing takes it away (Tab from the sign-up button passes the cancel button to the first field).
        push_key(SDLK_TAB);
        push_key(SDLK_TAB);
        push_text("x");
        push_key(SDLK_ESCAPE);
        form.run();
        EXPECT_TRUE(form.field_message().empty()) << c.message;
    }
}

TEST_F(SignupWaits, RefusalUnreachableServerAndSilenceAreShownOnTheForm) {
    const std::vector<std::string> valid{"Ada", "Lovelace", "ada_1815", "ada@engine.uk", "analytical", "analytical"};
    LoopbackServer refusing(answer([](const Json& m) -> std::vector<Json> {
        if (string_or(m, "action", "") == "signup") return {{{"action", "signup_failed"}, {"reason", "Username\ttaken"}}};
        return {};
    }));
    LoopbackServer silent;
    LoopbackServer hanging_up = hangs_up_on("signup");
    const int port = closed_port();
    // The refusal's tab comes back as '?', both on screen and in the printed line.
    const ServerCase cases[] = {
        {"refused", refusing.port(), "Sign-up failed: Username?taken", "[!] Signup failed: Username?taken"},
        {"unreachable", port, ScreenText::unreachable("127.0.0.1", port), "[*] Connecting to server..."},
        {"silent", silent.port(), "The server did not answer in time. Please try again.", "[!] Request timed out"},
        {"hangs up", hanging_up.port(), "The connection to the server was lost. Please try again.", "[!] Server disconnected"},
    };
    for (const ServerCase& c : cases) {
        GameClient client("127.0.0.1", c.port);
        UserCreation form(window(), client);
        long waiting_frames = 0;
        Uint64 first_waiting_ms = 0, last_waiting_ms = 0;
        StepScript steps;
        steps.then("UserCreation", [&] {
                 type_form(valid);
                 push_key(SDLK_RETURN);
             })
            .then("UserCreation", [&] { return on_screen(form.message()); },
                  [&] {
                      SDL_Surface* screen = window().surface();
                      EXPECT_TRUE(drawn_inside(screen, form.message(), form.message_area())) << c.what;
                      push_key(SDLK_ESCAPE);
                  });
        form.set_frame_hook([&, inner = steps.hook(20000)](std::string_view name) {
            if (form.waiting()) {
                ++waiting_frames;
                last_waiting_ms = SDL_GetTicks64();
                if (!first_waiting_ms) first_waiting_ms = last_waiting_ms;
            }
            inner(name);
        });
        // Leaving with Escape returns no result.
        EXPECT_EQ(form.run(), std::nullopt) << c.what;
        EXPECT_TRUE(steps.finished()) << c.what;
        EXPECT_EQ(form.message().text(), c.shown) << c.what;
        EXPECT_GE(lines_.count(c.printed), 1u) << c.what;
        EXPECT_FALSE(form.account_created());
        // Only the silent case lasts long enough for the frame timing to mean anything.
        if (std::string(c.what) == "silent") {
            // Frames went on through the request's five seconds, however fast the machine draws them.
            EXPECT_GT(waiting_frames, 20);
            EXPECT_GE(last_waiting_ms - first_waiting_ms, 4500u);
        }
    }
}

TEST_F(SignupWaits, DuringTheWaitTypingWorksAndEscapeStopsIt) {
    SilentServer quiet;
    LoopbackServer& silent = quiet.server;
    GameClient& client = quiet.client;
    UserCreation form(window(), client);
    // The field's rectangle is taken before the run and used for the click during the wait.
    const SDL_Rect* first = form.layout().rect("first_name");
    ASSERT_TRUE(first);
    StepScript steps;
    steps.then("UserCreation", [] {
             type_form({"Ada", "Lovelace", "ada_1815", "ada@engine.uk", "analytical", "analytical"});
             push_key(SDLK_RETURN);
         })
        .then("UserCreation", [&] { return wait_for_action(silent, "signup", 0) && form.waiting(); },
              [&] {
                  EXPECT_EQ(form.waiting_label(), "Creating your account\xE2\x80\xA6");
                  // Clicks inside the first-name field, so the "!" that follows goes there while
                  // the request is still pending.
                  push_click(first->x + 3, first->y + 3);
                  push_text("!");
                  // This Escape only stops the wait; the third step pushes the one that leaves.
                  push_key(SDLK_ESCAPE);  // stops the wait
              })
        .then("UserCreation", [&] { return !form.waiting(); },
              [&] {
                  EXPECT_EQ(form.message().text(), "Stopped waiting for the server.");
                  push_key(SDLK_ESCAPE);  // leaves
              });
    form.set_frame_hook(steps.hook());
    EXPECT_EQ(form.run(), std::nullopt);
    ASSERT_TRUE(steps.finished());
    // The click and the typing during the wait took effect: "Ada" became "Ada!".
    EXPECT_EQ(form.text_values().at("first_name"), "Ada!");
}

// ---- character selection -------------------------------------------------------------------

class SelectionWaits : public UiTest {
protected:
    // Two characters with ids 11 and 12; slot0 holds id 11.
    std::vector<Json> characters_{character(11, "Aria"), character(12, "Brom")};
};

TEST_F(SelectionWaits, EnteringTheWorldKeepsFramesGoingAndEscapeStopsIt) {
    SilentServer quiet;
    LoopbackServer& silent = quiet.server;
    GameClient& client = quiet.client;
    CharacterSelection screen(window(), characters_, client);
    std::string label;
    long waiting_frames = 0;
    StepScript steps;
    steps.then("CharacterSelection", [&] {
             // Selects the first slot and presses start, asking to enter the world with char_id
             // 11.
             screen.activate("slot0");
             screen.activate("start_btn");
         })
        .then("CharacterSelection", [&] { return waiting_frames >= 30; },
              [&] {
                  label = screen.waiting_label();
                  push_key(SDLK_ESCAPE);
              })
        .then("CharacterSelection", [&] { return !screen.waiting(); },
              [&] {
                  push_key(SDLK_DOWN);  // the screen takes input again
                  push_quit();
              });
    screen.set_frame_hook([&, inner = steps.hook()](std::string_view name) {
        // The bool adds one for each frame on which the screen reports waiting.
        waiting_frames += screen.waiting();
        inner(name);
    });
    EXPECT_TRUE(screen.run().empty());
    ASSERT_TRUE(steps.finished());
    EXPECT_EQ(label, "Entering the world\xE2\x80\xA6");
    EXPECT_EQ(screen.message().text(), "Stopped waiting for the server.");
    // After the wait, Down moves the focus from slot0 to slot1, proving the screen took input
    // again.
    EXPECT_EQ(screen.active_field(), "slot1");
    EXPECT_EQ(lines_.count("[Client] Requesting to enter game with char_id: 11"), 1u);
    // A single select_character request reached the server: stopping the wait did not resend it.
    EXPECT_EQ(received(silent, "select_character").size(), 1u);
}

TEST_F(SelectionWaits, EntryThatTimesOutOrCannotConnectIsShown) {
    LoopbackServer silent;
    LoopbackServer hanging_up = hangs_up_on("select_character");
    const int port = closed_port();
    const ServerCase cases[] = {
        {"unreachable", port, "Could not enter the world: " + ScreenText::unreachable("127.0.0.1", port)},
        {"silent", silent.port(), "Could not enter the world: the server did not answer in time."},
        {"hangs up", hanging_up.port(), "Could not enter the world: the connection to the server was lost."},
    };
    for (const ServerCase& c : cases) {
        GameClient client("127.0.0.1", c.port);
        CharacterSelection screen(window(), characters_, client);
        StepScript steps;
        steps.then("CharacterSelection", [&] {
                 // Slot 1 is chosen here so the check below can tell that the selection survives
                 // the failure.
                 screen.activate("slot1");
                 screen.activate("start_btn");
             })
            .then("CharacterSelection", [&] { return on_screen(screen.message()); },
                  [&] {
                      EXPECT_TRUE(drawn_inside(window().surface(), screen.message(), screen.message_area())) << c.what;
                      push_quit();
                  });
        screen.set_frame_hook(steps.hook(30000));
        EXPECT_TRUE(screen.run().empty()) << c.what;
        EXPECT_TRUE(steps.finished()) << c.what;
        EXPECT_EQ(screen.message().text(), c.shown) << c.what;
        EXPECT_EQ(screen.selected_slot(), std::optional<std::size_t>(1)) << c.what;
    }
    // lines_ spans all three cases, and each case prints this error once.
    EXPECT_EQ(lines_.count("[!] Error: Did not receive 'enter_game_ok' from server."), 3u);
}

TEST_F(SelectionWaits, DeletionWhileNotLoggedInIsShown) {
    // A client that was never connected or logged in.
    GameClient client("127.0.0.1", 1);
    CharacterSelection screen(window(), characters_, client);
    screen.activate("slot0");
    // Deleting is refused at once, with no wait, and the reason goes to the message.
    EXPECT_FALSE(screen.activate("delete_btn"));
    EXPECT_EQ(screen.message().text(), "Cannot delete a character: not logged in.");
    // Drawn directly without a run loop, so the message rectangle exists for drawn_inside.
    screen.draw();
    EXPECT_TRUE(drawn_inside(window().surface(), screen.message(), screen.message_area()));
    screen.activate("slot1");  // trying something else takes it away
    EXPECT_TRUE(screen.message().empty());
}

// ---- character creation --------------------------------------------------------------------

class CreationWaits : public UiTest {};

TEST_F(CreationWaits, RefusedNameReasonIsHarmlessAndWrapsInsideTheWindow) {
    SilentServer quiet;
    LoopbackServer& server = quiet.server;
    GameClient& client = quiet.client;
    CharacterCreation screen(window(), client);
    // An escape sequence followed by one 60-character word and one 200-character word, which
    // forces a cut and several wrapped lines.
    const std::string reason = "Taken\x1b[31m " + std::string(60, 'n') + " " + std::string(200, 'q');
    StepScript steps;
    steps.then("CharacterCreation", [&] {
             push_text("Cara");
             push_key(SDLK_RETURN);
         })
        .then("CharacterCreation", [&] { return wait_for_action(server, "check_name", 0); },
              [&] { server.send_line(0, Json{{"action", "name_valid"}, {"ok", false}, {"reason", reason}}.dump()); })
        .then("CharacterCreation", [&] { return !screen.error_msg().empty(); }, [] { push_key(SDLK_ESCAPE); });
    screen.set_frame_hook(steps.hook());
    EXPECT_EQ(screen.run(), std::nullopt);
    ASSERT_TRUE(steps.finished());
    EXPECT_EQ(screen.error_msg(), ScreenText::from_server(reason));
    // The escape byte became '?', while the bracket and digits stay as they were.
    EXPECT_EQ(screen.error_msg().rfind("Taken?[31m ", 0), 0u);
    // Loaded from the same file at the same size as the screen's font, so the measured widths
    // match what is drawn.
    const Font font = Font::from_file(get_asset_path("fonts/cinzel.decorative-black.ttf"), CharacterCreation::FONT_PX);
    const auto lines = screen.error_lines();
    EXPECT_GE(lines.size(), 2u);
    // Each wrapped line must fit between a 50 px margin on the left and one on the right.
    for (const std::string& l : lines) EXPECT_LE(50 + font.size(l).first, window().width() - 50) << l;
}

TEST_F(CreationWaits, UnreachableServerIsShownAndEscapeStopsAWait) {
    const int port = closed_port();
    GameClient nowhere("127.0.0.1", port);
    CharacterCreation screen(window(), nowhere);
    StepScript steps;
    steps.then("CharacterCreation", [] {
             push_text("Cara");
             push_key(SDLK_RETURN);
         })
        .then("CharacterCreation", [&] { return !screen.message().empty(); }, [] { push_key(SDLK_ESCAPE); });
    screen.set_frame_hook(steps.hook());
    EXPECT_EQ(screen.run(), std::nullopt);
    ASSERT_TRUE(steps.finished());
    // The message names the host and port the client tried.
    EXPECT_EQ(screen.message().text(), ScreenText::unreachable("127.0.0.1", port));
    EXPECT_EQ(lines_.count_prefix("[!] Cannot send: failed to reconnect: "), 1u);

    SilentServer quiet;
    LoopbackServer& silent = quiet.server;
    GameClient& client = quiet.client;
    CharacterCreation waiting(window(), client);
    StepScript more;
    more.then("CharacterCreation", [] {
            push_text("Cara");
            push_key(SDLK_RETURN);
        })
        .then("CharacterCreation", [&] { return wait_for_action(silent, "check_name", 0) && waiting.waiting(); },
              [&] {
                  EXPECT_EQ(waiting.waiting_label(), "Checking the name\xE2\x80\xA6");
                  // Stopping the wait keeps the screen at the name step rather than leaving it.
                  push_key(SDLK_ESCAPE);  // stops the wait, stays at the name
              })
        .then("CharacterCreation", [&] { return !waiting.waiting(); },
              [&] {
                  EXPECT_EQ(waiting.state(), "name");
                  push_key(SDLK_ESCAPE);  // leaves
              });
    waiting.set_frame_hook(more.hook());
    EXPECT_EQ(waiting.run(), std::nullopt);
    EXPECT_TRUE(more.finished());
}

// A server that never answers the name check: after its patience the screen says so, stops
// waiting, and Return asks again.
TEST_F(CreationWaits, ASilentServerIsToldAfterThePatienceAndReturnAsksAgain) {
    SilentServer quiet;
    LoopbackServer& silent = quiet.server;
    GameClient& client = quiet.client;
    CharacterCreation screen(window(), client);
    Uint64 asked_at = 0, told_at = 0;
    StepScript steps;
    steps.then("CharacterCreation", [&] {
             // Taken before the request is sent, so the measured gap can only overstate the
             // patience.
             asked_at = SDL_GetTicks64();  // before the request: the patience runs from later
             push_text("Cara");
             push_key(SDLK_RETURN);
         })
        .then("CharacterCreation", [&] { return wait_for_action(silent, "check_name", 0) && screen.waiting(); }, [] {})
        .then("CharacterCreation", [&] { return on_screen(screen.message()); },
              [&] {
                  told_at = SDL_GetTicks64();
                  // After its patience the screen stops waiting by itself and asks the player to
                  // retry.
                  EXPECT_EQ(screen.message().text(), "No answer from the server yet. Press Return to ask again.");
                  EXPECT_FALSE(screen.waiting());
                  EXPECT_TRUE(drawn_inside(window().surface(), screen.message(), whole(window().surface())));
                  push_key(SDLK_RETURN);  // asks again
              })
        .then("CharacterCreation", [&] { return received(silent, "check_name").size() == 2 && screen.waiting(); },
              [] { push_key(SDLK_ESCAPE); })
        .then("CharacterCreation", [&] { return !screen.waiting(); }, [] { push_key(SDLK_ESCAPE); });
    // A longer limit than the other scripts: this one must outlast the ten seconds of patience.
    screen.set_frame_hook(steps.hook(40000));
    EXPECT_EQ(screen.run(), std::nullopt);
    ASSERT_TRUE(steps.finished());
    // 9990 ms leaves 10 ms of slack below the ten seconds.
    EXPECT_GE(told_at - asked_at, 9990u) << "told before the ten seconds of patience ran out";
    EXPECT_EQ(screen.message().text(), "Stopped waiting for the server.");
    EXPECT_EQ(screen.state(), "name");
}

// ---- the title menu ------------------------------------------------------------------------

TEST_F(Waits, TitleMenuShowsTheConnectionLineWhileTheServerCannotBeReached) {
    GameClient client("127.0.0.1", closed_port());
    AudioManager audio;
    Menu menu(window(), audio);
    menu.set_connection(&client);
    // Connecting to a port with no listener throws, and the menu's connection line reflects that
    // failure.
    EXPECT_THROW(client.connect(), std::runtime_error);
    menu.draw();
    // The line sits centred on the bottom edge, in its own colour.
    SDL_Surface* screen = window().surface();
    int found = 0;
    // Only the bottom 60 rows are scanned, where the connection line sits.
    for (int y = screen->h - 60; y < screen->h; ++y)
        for (int x = 0; x < screen->w; ++x) {
            const SDL_Color c = get_pixel(screen, x, y);
            // Exact colour matches: pixels of the line's own text colour and nothing else.
            found += c.r == ConnectionLine::TEXT.r && c.g == ConnectionLine::TEXT.g && c.b == ConnectionLine::TEXT.b;
        }
    EXPECT_GT(found, 10);
}

}  // namespace
}  // namespace vd
