// A hostile server during every front-end screen: the title menu, the settings screen, the login
// screen, the sign-up form, character creation and character selection each run for real on the
// main thread (SDL's dummy driver) against a scripted loopback server that sends every message of
// the protocol with missing fields, wrong JSON types, huge arrays, invalid UTF-8, over-long lines
// and unknown actions: as the answer to the screen's own request where the screen waits for that
// kind of reply, unsolicited otherwise. Then the server hangs up at seeded random points. The screen
// never crashes or hangs (a watchdog ends the program when frames stop), prints its lines, shows
// its refusal, and after a reconnect a correct reply lets it proceed.
#include "common/peer_text.h"
#include "hostile_screens/handler_tap.h"
#include "hostile_screens/screen_driver.h"
#include "reliability/hostile_catalogue.h"
#include "reliability/play_tree.h"

#include "audio/audio_manager.h"
#include "core/config.h"
#include "core/resource_path.h"
#include "gfx/window.h"
#include "network/game_client.h"
#include "support/loopback_server.h"
#include "ui/character_creation.h"
#include "ui/character_selection.h"
#include "ui/login.h"
#include "ui/menu.h"
#include "ui/settings_menu.h"
#include "ui/user_creation.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <thread>

namespace vd {
namespace {

namespace fs = std::filesystem;
using test::Fault;
using test::HostileCatalogue;
using test::HostileLine;
using test::ScreenDriver;

const std::string HANDLER_ERROR = "[!] Error in on_message handler";
const std::string PARSE_ERROR = "[!] Failed to parse JSON: ";
const std::string DECODE_ERROR = "[!] Failed to process server message: ";
const std::string DROPPED_LINE = "[!] Dropped a line from the server longer than";
const std::string USER = "hostile1";
const std::string PASSWORD = "secret-pw";

Json hero(long long id) {
    return Json{{"id", id},
                {"name", "Hero" + std::to_string(id)},
                {"appearance", {{"gender", "Male"}, {"hair", "Medium 01 - Page"}, {"hair_color", nullptr}}},
                {"gear", Json::object()},
                {"stats", {{"Level", 2}, {"HP", 50}}},
                {"x", 1200},
                {"y", 895},
                {"map_id", 100001}};
}

// The correct replies.
Json good_character_list() {
    return Json{{"action", "character_list"}, {"characters", Json::array({hero(101), hero(102)})}, {"user", {{"id", 7}}}};
}
Json good_reply(const std::string& action) {
    if (action == "character_list") return good_character_list();
    if (action == "name_valid") return Json{{"action", "name_valid"}, {"ok", true}};
    if (action == "character_created") return Json{{"action", "character_created"}, {"character", hero(300)}};
    if (action == "enter_game_ok")
        return Json{{"action", "enter_game_ok"}, {"player_data", {{"x", 1300}, {"y", 895}, {"map_id", 100001}}},
                    {"enemies", Json::array()}};
    return Json{{"action", action}};  // signup_ok, delete_character_ok
}

// Whether the client takes this line as a message of `action` (what it parses and keeps).
bool parses_as(const HostileLine& line, const std::string& action) {
    if (line.bytes.size() > GameClient::MAX_LINE_BYTES) return false;
    Json m;
    try {
        m = parse_nested_at_most(line.bytes, GameClient::MAX_NESTING);
    } catch (const std::exception&) {
        return false;
    }
    return m.is_object() && string_or(m, "action", "") == action;
}

// Whether the screen can act on this line: a message of `action` as the client takes it; a
// created character must come with its record.
bool actionable(const HostileLine& line, const std::string& action) {
    if (!parses_as(line, action)) return false;
    if (action != "character_created") return true;
    const Json message = Json::parse(line.bytes);
    const Json* record = find_field(message, "character");
    return record && record->is_object();
}

// Every fault of every message: the account and character messages with arrays of 20,000, the
// world and inventory messages (which only pass by on these screens) with arrays of 2,000, and the
// lines that are no message at all.
const std::vector<HostileLine>& catalogue() {
    static const std::vector<HostileLine> all = [] {
        std::vector<HostileLine> out = HostileCatalogue::lines_for(HostileCatalogue::screen_messages());
        for (HostileLine& l : HostileCatalogue::lines_for(HostileCatalogue::play_messages(), 2000)) out.push_back(std::move(l));
        for (HostileLine& l : HostileCatalogue::envelope_lines()) out.push_back(std::move(l));
        return out;
    }();
    return all;
}

// Small lines for the rounds that hang up in the middle of one.
const std::vector<HostileLine>& small_catalogue() {
    static const std::vector<HostileLine> all = [] {
        std::vector<HostileLine> out = HostileCatalogue::lines_for(HostileCatalogue::screen_messages(), 50);
        for (HostileLine& l : HostileCatalogue::lines_for(HostileCatalogue::play_messages(), 50)) out.push_back(std::move(l));
        return out;
    }();
    return all;
}

struct Cell {
    std::string action;
    Fault fault;
    std::vector<const HostileLine*> lines;
};

std::vector<Cell> cells() {
    std::map<std::pair<std::string, Fault>, Cell> by_key;
    for (const HostileLine& l : catalogue()) {
        Cell& c = by_key[{l.action, l.fault}];
        c.action = l.action;
        c.fault = l.fault;
        c.lines.push_back(&l);
    }
    std::vector<Cell> out;
    for (auto& [key, cell] : by_key) out.push_back(std::move(cell));
    return out;
}

// What one cell did to a screen.
struct Outcome {
    size_t sent = 0, handler_errors = 0, parse_errors = 0, dropped = 0;
    std::string reaction;  // "stayed", "refused", "proceeded", or what went wrong
};

class HostileScreens;

// One screen of the table: how it is shown, which replies it waits for and how it asks for them,
// what it does with them, and how the flow goes on after the server came back.
struct ScreenCase {
    std::string name;                    // the screen's frame-hook name
    bool log_in_first;                   // reached after a login (a login is remembered on reconnects)
    std::vector<std::string> waits_for;  // reply kinds sent as the answer to the screen's request
    // Runs the screen once on the main thread.
    void (*show)(HostileScreens&);
    // Makes the screen send its request for `kind`; returns the request's action at the server.
    std::string (*ask)(HostileScreens&, const std::string& kind);
    // The screen blocks until the reply comes: a cell without one is followed by the correct reply.
    bool blocking;
    // After a cell: how the screen reacted ("stayed", "refused", "proceeded"); brings it back home.
    std::string (*react)(HostileScreens&, const Cell&);
    // After the server hung up: the screen asks again, the correct reply comes, the flow goes on.
    // Returns what went wrong, empty when the flow went on.
    std::string (*come_back)(HostileScreens&);
    // The refusal the screen shows or prints, when it needs a round of its own; empty when fine.
    std::string (*refusal)(HostileScreens&);
    int hang_ups;
    // The first hang-up comes while the screen's request waits for its reply.
    bool hang_up_in_wait;
};

class HostileScreens : public ::testing::TestWithParam<ScreenCase> {
public:
    void SetUp() override {
        test::ensure_media();
        saved_config_ = config();
        old_base_ = resource_base();
        base_ = fs::temp_directory_path() / ("valdrenn_hostile_screens_" + std::to_string(::getpid()) + "_" + GetParam().name);
        fs::remove_all(base_);
        fs::create_directories(base_);
        fs::copy(fs::path(VALDRENN_FIXTURES) / "ui" / "tree", base_, fs::copy_options::recursive);
        fs::create_directories(base_ / "client" / "data");
        set_resource_base(base_.string());
        config().SCREEN_WIDTH = 640;
        config().SCREEN_HEIGHT = 480;
        config().SCREEN_MODE = "Window";
        config().FPS = 500;
        window = std::make_unique<Window>(640, 480, false, "Valdrenn");
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        client.connect();
        // As at start-up: the one login screen, built before any other screen, keeps its handler
        // installed; the tap sits behind it.
        login = std::make_unique<Login>(*window, client);
        // The login screen installs its handler again each time it is shown: the tap goes back behind it.
        login->set_frame_hook([this, hook = driver.hook()](std::string_view screen) {
            if (screen == "Login" && tap) tap->ensure(client);
            hook(screen);
        });
        tap = std::make_unique<test::HandlerTap>(client);
        if (GetParam().log_in_first) {
            ASSERT_TRUE(client.login(USER, PASSWORD).has_value());
        }
        _find_click_points();
    }

    void TearDown() override {
        client.close();
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        login.reset();
        window.reset();
        config() = saved_config_;
        set_resource_base(old_base_);
        std::error_code ec;
        fs::remove_all(base_, ec);
    }

    // ---- what the cases use ----------------------------------------------------------------

    int conn() const { return server.connection_count() - 1; }
    size_t sent_count(const std::string& action) const {
        size_t n = 0;
        const std::string key = "\"action\":\"" + action + "\"";
        for (const std::string& l : server.all_lines()) n += l.find(key) != std::string::npos;
        return n;
    }
    // Waits until the client has sent one more `action` than `before`.
    bool wait_sent(const std::string& action, size_t before, double seconds = 10) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            if (sent_count(action) > before) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // Sends a marker and waits until the client has handled it, then for a few frames more, so
    // that what the screens took from their handlers has been acted on.
    bool settle() {
        server.send_line(conn(), tap->next_marker());
        const bool seen = tap->wait_marker(40);
        driver.wait_frames(4, 20);
        return seen;
    }
    size_t losses() const {
        return lines.count("[!] Server disconnected") + lines.count_prefix("[!] Receive error: ") +
               lines.count_prefix("[!] Failed to send message: ");
    }
    // A few hostile lines, the start of one more, and the server hangs up at that point.
    bool hang_up_at_random(std::mt19937& random) {
        const auto& pool = small_catalogue();
        const int current = conn();
        const size_t lost = losses();
        const int k = static_cast<int>(random() % 6);
        for (int i = 0; i < k; ++i) server.send_raw(current, pool[random() % pool.size()].bytes + "\n");
        const std::string& cut = pool[random() % pool.size()].bytes;
        server.send_raw(current, cut.substr(0, random() % cut.size()));
        server.close_connection(current);
        // A loss line may also be a late one of the connection before (a send that failed on it), so
        // the client's own state says when it noticed this one. A sanitizer build on a loaded machine
        // has taken 6 to 11 s to get through the lines before the hang-up.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        const auto noticed = [&] { return losses() > lost && !client.connected(); };
        while (!noticed() && std::chrono::steady_clock::now() < until) driver.wait_frames(1, 1);
        return noticed();
    }
    void leave(const std::string& screen) {
        if (screen == "CharacterSelection") ScreenDriver::quit();
        else if (screen == "CharacterSelection.confirm") ScreenDriver::key(SDLK_n);
        else if (screen == "Menu") ScreenDriver::key(SDLK_RETURN);
        else ScreenDriver::key(SDLK_ESCAPE);
    }
    // Lines printed since the last mark that start with `prefix`.
    size_t printed_since_mark(const std::string& prefix) const { return lines.count_prefix_since(mark_, prefix); }
    // Where the first line starting with `prefix` was printed since the last mark (the end when none).
    size_t first_since_mark(const std::string& prefix) const { return lines.first_prefix_since(mark_, prefix); }
    // What the client printed since the last mark, each line cut short: shown when a cell fails.
    std::string printed_since_mark_text() const {
        std::string out;
        for (const std::string& line : lines.lines_since(mark_)) {
            if (out.size() >= 4000) break;
            out += "\n  | " + line.substr(0, 160);
        }
        return out.empty() ? "\n  (nothing printed)" : out;
    }
    size_t mark() const { return mark_; }
    // The character list may lead on through the login screen's handler before its login job has
    // ended: the next hang-up must not come while that job still waits (the screen's next job would
    // queue behind it), so the job's closing line is awaited.
    void wait_login_job() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (printed_since_mark("[DEBUG] Login response: ") == 0 && std::chrono::steady_clock::now() < until)
            driver.wait_frames(1, 1);
    }
    void set_mark() {
        mark_ = lines.size();
        ended_mark_ = screens_ended.load();
    }
    bool ended_since_mark() const { return screens_ended.load() > ended_mark_; }
    // Waits until the client has sent `action` in a line after the first `from` lines.
    bool wait_sent_after(const std::string& action, size_t from, double seconds = 15) {
        const std::string key = "\"action\":\"" + action + "\"";
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            const auto all = server.all_lines();
            for (size_t i = from; i < all.size(); ++i)
                if (all[i].find(key) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // Empties the connection's queue of received messages. A request is satisfied by a matching
    // reply that is still queued from before it was made (up to 15 s old): the hostile lines of an
    // earlier round would answer the next one.
    void drain() { client.request(std::nullopt, std::string("__no_such_reply__"), 0.0); }
    void type_credentials() {
        click("login.username");
        for (int i = 0; i < 12; ++i) ScreenDriver::key(SDLK_BACKSPACE);
        ScreenDriver::text(USER);
        click("login.password");
        for (int i = 0; i < 24; ++i) ScreenDriver::key(SDLK_BACKSPACE);
        ScreenDriver::text(PASSWORD);
        driver.wait_frames(2);
    }
    // Leaves whatever screen the login flow went on to, back to `home`, until it stays there (the
    // login screen goes on to selection again when another reply came meanwhile).
    bool back_to(const std::string& home) {
        int at_home = 0;
        for (int i = 0; i < 20 && at_home < 2; ++i) {
            driver.wait_frames(3, 20);
            if (driver.screen() == home) {
                ++at_home;
            } else {
                at_home = 0;
                leave(driver.screen());
            }
        }
        return at_home >= 2;
    }
    void click(const std::string& field) {
        auto it = click_points_.find(field);
        if (it == click_points_.end()) {
            ADD_FAILURE() << "no point of " << field;
            return;
        }
        ScreenDriver::click(it->second.x, it->second.y);
    }

    test::LineCapture lines;
    std::atomic<bool> answer_logins{true};
    test::LoopbackServer server{[this](test::LoopbackServer& s, int c, const std::string& line) {
        if (answer_logins && line.find("\"action\":\"login\"") != std::string::npos) s.send_line(c, good_character_list().dump());
    }};
    GameClient client{"127.0.0.1", server.port()};
    ScreenDriver driver;
    std::unique_ptr<Window> window;
    AudioManager audio;
    std::unique_ptr<Login> login;
    std::unique_ptr<test::HandlerTap> tap;

    // Main-thread state of the screens on show.
    std::vector<Json> characters;           // character selection's list
    CharacterCreation* creation = nullptr;    // the creation screen while it runs
    CharacterSelection* selection = nullptr;  // the selection screen while it runs
    // How long the selection screen waits to enter: the cells allow a slow build a minute to take in
    // a huge reply (a reply that is never taken still fails them); the hang-ups use the shipped wait.
    double enter_timeout = 60;
    std::atomic<int> screens_ended{0};      // runs of the screen under test that returned
    std::optional<Json> last_record;        // the last record a screen returned
    std::atomic<bool> chain_login{false};   // after the menu or settings: on to the login screen

    // Snapshot of the creation screen taken on the main thread.
    std::pair<std::string, std::string> creation_state() {
        std::pair<std::string, std::string> s;
        driver.on_main([&] {
            if (creation) s = {creation->state(), creation->error_msg()};
        });
        return s;
    }

    // The table's driver: every cell, the refusal, the hang-ups, and the flow after them.
    void run_case();
    // Runs the case's screen on this (the main) thread again and again while `script` runs on a
    // second thread; when the script ends, the screens on show are left.
    void run_flow(const std::function<void()>& script);

private:
    void _find_click_points();
    std::map<std::string, SDL_Point> click_points_;
    size_t mark_ = 0;
    int ended_mark_ = 0;
    Config saved_config_;
    std::string old_base_;
    fs::path base_;
};

// A point of each field and button, found on the layouts the screens build for this window.
void HostileScreens::_find_click_points() {
    auto centre = [](const SDL_Rect& r) { return SDL_Point{r.x + r.w / 2, r.y + r.h / 2}; };
    for (const auto& [name, rect] : login->layout().fields_rects()) click_points_["login." + name] = centre(rect);
    UserCreation form(*window, client);
    for (const auto& [name, rect] : form.layout().fields_rects()) click_points_["signup." + name] = centre(rect);
    std::vector<Json> none;
    CharacterSelection selection(*window, none, client);
    for (const std::string& field : selection.focus_order()) {
        const ColourMask::Region* region = selection.layout().region(field);
        if (!region) continue;
        const SDL_Rect box = region->bounding_box();
        for (int y = box.y; y < box.y + box.h && !click_points_.count("select." + field); ++y)
            for (int x = box.x; x < box.x + box.w; ++x)
                if (selection.layout().hit(x, y) == field) {
                    click_points_["select." + field] = {x, y};
                    break;
                }
    }
}

// ---- the screens ---------------------------------------------------------------------------

void show_menu(HostileScreens& t) {
    Menu menu(*t.window, t.audio);
    menu.set_frame_hook(t.driver.hook());
    std::optional<std::string> choice = menu.run();
    ++t.screens_ended;
    if (choice == "start" && t.chain_login) t.login->run();
}

void show_settings(HostileScreens& t) {
    SettingsMenu settings(*t.window, t.audio);
    settings.set_frame_hook(t.driver.hook());
    settings.run();
    ++t.screens_ended;
    if (t.chain_login) t.login->run();
}

void show_login(HostileScreens& t) {
    t.login->run();
    ++t.screens_ended;
}

void show_signup(HostileScreens& t) {
    UserCreation form(*t.window, t.client);
    form.set_frame_hook(t.driver.hook());
    form.run();
    ++t.screens_ended;
}

void show_creation(HostileScreens& t) {
    CharacterCreation screen(*t.window, t.client);
    screen.set_frame_hook(t.driver.hook());
    t.creation = &screen;
    std::optional<Json> created = screen.run();
    t.creation = nullptr;
    if (created) t.last_record = *created;
    ++t.screens_ended;
}

void show_selection(HostileScreens& t) {
    while (t.characters.size() < 3) t.characters.push_back(hero(400 + static_cast<long long>(t.characters.size())));
    CharacterSelection selection(*t.window, t.characters, t.client);
    selection.set_frame_hook(t.driver.hook());
    selection.set_enter_timeout(t.enter_timeout);
    t.selection = &selection;
    ScreenResult result = selection.run();
    t.selection = nullptr;
    if (result.record) t.last_record = *result.record;
    ++t.screens_ended;
}

// ---- asking --------------------------------------------------------------------------------

// The menu and the settings screen ask the server nothing.
std::string ask_nothing(HostileScreens&, const std::string&) { return ""; }

std::string ask_login(HostileScreens& t, const std::string&) {
    t.click("login.login_btn");
    return "login";
}

std::string ask_signup(HostileScreens& t, const std::string&) {
    const std::pair<const char*, const char*> form[] = {{"first_name", "Ada"},      {"last_name", "Hostile"},
                                                        {"username", USER.c_str()}, {"email", "ada@example.org"},
                                                        {"password", "secret-pw"},   {"confirm_password", "secret-pw"}};
    for (const auto& [field, text] : form) {
        t.click(std::string("signup.") + field);
        for (int i = 0; i < 24; ++i) ScreenDriver::key(SDLK_BACKSPACE);
        ScreenDriver::text(text);
    }
    t.click("signup.sign_up_btn");
    return "signup";
}

// Character creation asks "check_name" from the name step and "create_character" from the hair step.
std::string ask_creation(HostileScreens& t, const std::string& kind) {
    // Escape stops a wait for an answer first, then walks back one step at a time.
    for (int i = 0; i < 6 && t.creation_state().first != "name"; ++i) {
        ScreenDriver::key(SDLK_ESCAPE);
        t.driver.wait_frames(2);
    }
    if (kind != "character_created") {
        ScreenDriver::text("Cara");
        ScreenDriver::key(SDLK_RETURN);
        return "check_name";
    }
    t.server.send_line(t.conn(), good_reply("name_valid").dump());
    t.settle();
    ScreenDriver::key(SDLK_RETURN);  // gender chosen: on to the hair step
    t.driver.wait_frames(2);
    ScreenDriver::key(SDLK_RETURN);
    return "create_character";
}

// Character selection enters the world with the first character, or deletes it after its question.
std::string ask_selection(HostileScreens& t, const std::string& kind) {
    t.click("select.slot0");
    if (kind == "delete_character_ok") {
        // The question is drawn once, maybe before the wait could start: count from before the click.
        const long before = t.driver.frames();
        t.click("select.delete_btn");
        if (!t.driver.wait_screen_since(before, "CharacterSelection.confirm")) return "delete_character";
        ScreenDriver::key(SDLK_y);
        return "delete_character";
    }
    t.click("select.start_btn");
    return "select_character";
}

// ---- reacting ------------------------------------------------------------------------------

std::string home_of() { return HostileScreens::GetParam().name; }

// The menu and the settings screen keep showing; the login screen's handler keeps the last reply.
std::string react_passive(HostileScreens& t, const Cell&) {
    return t.driver.screen() == home_of() ? "stayed" : "left the screen (" + t.driver.screen() + ")";
}

std::string react_login(HostileScreens& t, const Cell&) {
    // The login screen acts on the newest reply its handler kept: lines that came while it showed
    // selection or creation lead there again, until none is left. A reply is acted on once the
    // login's own wait is over: judge after that (a huge reply takes a loaded machine a while).
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    for (bool busy = true; busy && std::chrono::steady_clock::now() < until;) {
        t.driver.on_main([&] { busy = t.login && t.driver.screen() == "Login" && t.login->waiting(); });
        if (busy) t.driver.wait_frames(1, 1);
    }
    bool left = false;
    for (int i = 0; i < 5; ++i) {
        t.driver.wait_frames(3);
        if (t.driver.screen() == "Login") break;
        left = true;
        if (!t.back_to("Login")) return "stuck on " + t.driver.screen();
    }
    if (left) return "proceeded";
    return t.printed_since_mark("Login failed: ") > 0 ? "refused" : "stayed";
}

std::string react_signup(HostileScreens& t, const Cell&) {
    if (t.ended_since_mark()) {
        if (t.printed_since_mark("[+] Account created successfully!") == 0) return "ended without its line";
        return t.driver.wait_screen("UserCreation") ? "proceeded" : "not shown again";
    }
    return t.printed_since_mark("[!] Signup failed: ") > 0 ? "refused" : "stayed";
}

// Every cell ends with a fresh creation screen: the old one is left with Escape from any step.
std::string react_creation(HostileScreens& t, const Cell& cell) {
    if (t.ended_since_mark()) {
        if (!t.last_record || !t.last_record->is_object()) return "ended without a character record";
        return t.driver.wait_screen("CharacterCreation") ? "proceeded" : "not shown again";
    }
    const auto [state, error] = t.creation_state();
    const bool naming = cell.action == "name_valid";
    std::string reaction = naming && state == "gender" ? "proceeded" : naming && !error.empty() ? "refused" : "stayed";
    const int ended = t.screens_ended.load();
    for (int i = 0; i < 6 && t.screens_ended.load() == ended; ++i) {
        ScreenDriver::key(SDLK_ESCAPE);
        t.driver.wait_frames(2);
    }
    if (t.screens_ended.load() == ended) return "could not be left";
    return reaction;
}

std::string react_selection(HostileScreens& t, const Cell&) {
    // The screen waits for its reply off the main thread: judge once that wait is over (a loaded
    // machine may take longer than the settling frames to hand the reply over).
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    for (bool busy = true; busy && std::chrono::steady_clock::now() < until;) {
        t.driver.on_main([&] { busy = t.selection && t.selection->waiting(); });
        if (busy) t.driver.wait_frames(1, 1);
    }
    if (t.ended_since_mark()) {
        if (!t.last_record || !t.last_record->is_object() || !bool_or(*t.last_record, "spawned", false))
            return "entered without a spawned record";
        return t.driver.wait_screen("CharacterSelection") ? "proceeded" : "not shown again";
    }
    if (t.printed_since_mark("Deleted ") > 0) {
        t.driver.on_main([&] {
            while (t.characters.size() < 3) t.characters.push_back(hero(500 + static_cast<long long>(t.characters.size())));
        });
        return "proceeded";
    }
    return t.driver.screen() == "CharacterSelection" ? "stayed" : "on " + t.driver.screen();
}

// ---- refusals ------------------------------------------------------------------------------

// A refused login: the screen prints and shows the reason of the last refusal at once, while the
// connection's wait for the character list runs its whole 5 seconds (a refusal does not end it).
std::string refuse_login(HostileScreens& t) {
    t.answer_logins = false;
    t.drain();
    t.set_mark();
    const size_t from = t.server.all_lines().size();
    t.click("login.login_btn");
    if (!t.wait_sent_after("login", from)) return "no login was sent";
    for (const HostileLine& l : HostileCatalogue::lines_for({HostileCatalogue::screen_messages()[1]}, 200))
        t.server.send_raw(t.conn(), l.bytes + "\n");
    t.server.send_line(t.conn(), Json{{"action", "login_failed"}, {"reason", "Wrong password"}}.dump());
    t.settle();
    // The frames go on meanwhile; the connection's wait ends with its line, and the screen's result
    // line follows the request's own lines.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (t.printed_since_mark("[!] Request timed out") == 0 && std::chrono::steady_clock::now() < until)
        t.driver.wait_frames(1, 1);
    const auto shown_by = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (t.printed_since_mark("Login failed: ") == 0 && std::chrono::steady_clock::now() < shown_by)
        t.driver.wait_frames(1, 1);
    t.driver.wait_frames(3, 20);
    // The screen keeps drawing while the lines come, so it may act on more than the last refusal
    // (the catalogue's well-formed one gives the same reason); the last one it acted on is this.
    std::string last_printed;
    for (const std::string& l : t.lines.lines_since(t.mark()))
        if (l.rfind("Login failed: ", 0) == 0) last_printed = l;
    std::string shown;
    t.driver.on_main([&] { shown = t.login->message().text(); });
    t.answer_logins = true;
    if (last_printed != "Login failed: Wrong password") return "the last refusal printed is \"" + last_printed + "\"";
    if (shown != "Login failed: Wrong password") return "the screen shows \"" + shown + "\"";
    if (t.printed_since_mark("[!] Request timed out") != 1) return "the login's wait did not end with its time-out line";
    return t.driver.screen() == "Login" ? "" : "left the login screen";
}

// A refused name: the reason, whatever came with the refusals before it, shows under the name box
// and the screen stays at the name.
std::string refuse_creation(HostileScreens& t) {
    const size_t from = t.server.all_lines().size();
    ask_creation(t, "name_valid");
    if (!t.wait_sent_after("check_name", from)) return "the name was not sent";
    for (const Json& reply : {Json{{"action", "name_valid"}, {"ok", false}, {"reason", 17}},
                              Json{{"action", "name_valid"}, {"ok", Json::array()}},
                              Json{{"action", "name_valid"}, {"ok", 0}, {"reason", "Name is already taken"}}})
        t.server.send_line(t.conn(), reply.dump());
    t.settle();
    const auto [state, error] = t.creation_state();
    react_creation(t, Cell{"name_valid", Fault::wrong_types, {}});
    if (state != "name") return "the refused name led on to " + state;
    return error == "Name is already taken" ? "" : "the screen shows \"" + error + "\"";
}

// ---- after a hang-up -----------------------------------------------------------------------

// The title menu and the settings screen: the player goes on to the login screen (which first
// handles what its handler kept meanwhile), logs in over a new connection and reaches selection.
std::string come_back_by_login(HostileScreens& t) {
    const int before = t.server.connection_count();
    t.chain_login = true;
    t.leave(home_of());
    for (int i = 0; i < 100 && t.driver.screen() == home_of(); ++i) t.driver.wait_frames(1);
    if (!t.back_to("Login")) return "the login screen did not come";
    t.type_credentials();
    t.set_mark();
    t.click("login.login_btn");
    const bool selected = t.driver.wait_screen("CharacterSelection");
    t.wait_login_job();
    const bool reconnected = t.server.connection_count() == before + 1;
    t.chain_login = false;
    t.back_to("Login");
    ScreenDriver::key(SDLK_ESCAPE);
    if (!t.driver.wait_screen(home_of())) return "back to the screen failed";
    if (!reconnected) return "no new connection";
    return selected ? "" : "the login did not lead to character selection";
}

std::string come_back_login(HostileScreens& t) {
    const int before = t.server.connection_count();
    if (!t.back_to("Login")) return "the login screen did not come back";
    t.drain();
    t.set_mark();
    t.click("login.login_btn");
    const bool selected = t.driver.wait_screen("CharacterSelection");
    t.wait_login_job();
    t.back_to("Login");
    if (t.server.connection_count() != before + 1) return "no new connection";
    return selected ? "" : "the login did not lead to character selection";
}

std::string come_back_signup(HostileScreens& t) {
    t.set_mark();
    const size_t from = t.server.all_lines().size();
    ask_signup(t, "signup_ok");
    if (!t.wait_sent_after("signup", from)) return "the form's worker sent nothing";
    t.server.send_line(t.conn(), good_reply("signup_ok").dump());
    t.settle();
    if (!t.ended_since_mark() || t.printed_since_mark("[+] Account created successfully!") != 1)
        return "the account was not created";
    return t.driver.wait_screen("UserCreation") ? "" : "the form was not shown again";
}

std::string come_back_creation(HostileScreens& t) {
    t.set_mark();
    const size_t from = t.server.all_lines().size();
    ask_creation(t, "name_valid");
    if (!t.wait_sent_after("check_name", from)) return "the name was not sent";
    t.server.send_line(t.conn(), good_reply("name_valid").dump());
    t.settle();
    const bool accepted = t.creation_state().first == "gender";
    if (t.printed_since_mark("[+] Re-login successful") != 1) return "no re-login on the new connection";
    react_creation(t, Cell{"name_valid", Fault::well_formed, {}});
    return accepted ? "" : "the accepted name did not lead on";
}

std::string come_back_selection(HostileScreens& t) {
    t.drain();
    t.set_mark();
    const size_t from = t.server.all_lines().size();
    const int before = t.server.connection_count();
    ask_selection(t, "enter_game_ok");
    if (!t.wait_sent_after("select_character", from)) return "the selection was not sent";
    t.server.send_line(t.conn(), good_reply("enter_game_ok").dump());
    t.settle();
    if (t.server.connection_count() != before + 1) return "no new connection";
    if (!t.ended_since_mark() || !t.last_record || number_or(*t.last_record, "x", 0) != 1300)
        return "the world was not entered with the server's reply";
    return t.driver.wait_screen("CharacterSelection") ? "" : "not shown again";
}

// ---- the table's driver --------------------------------------------------------------------

void HostileScreens::run_flow(const std::function<void()>& script) {
    std::atomic<bool> stopping{false}, main_done{false};
    std::thread second([&] {
        script();
        stopping = true;
        for (int tries = 0; !main_done; ++tries) {
            if (tries == 500) {
                std::fprintf(stderr, "[watchdog] the screen \"%s\" cannot be left\n", driver.screen().c_str());
                std::abort();
            }
            leave(driver.screen());
            driver.wait_frames(2, 2);
        }
    });
    while (!stopping) GetParam().show(*this);
    main_done = true;
    second.join();
}

void HostileScreens::run_case() {
    const ScreenCase& sc = GetParam();
    std::vector<std::pair<const Cell*, Outcome>> matrix;
    const std::vector<Cell> all = cells();
    // The replies the screen acts on go one cell at a time; the messages it takes no notice of go
    // together, one round per fault.
    std::vector<Cell> groups;
    std::map<Fault, Cell> others;
    std::map<Fault, size_t> others_cells;
    for (const Cell& cell : all) {
        const bool own = std::find(sc.waits_for.begin(), sc.waits_for.end(), cell.action) != sc.waits_for.end() ||
                         (sc.name == "Login" && cell.action == "login_failed");
        if (own) {
            groups.push_back(cell);
            continue;
        }
        Cell& other = others[cell.fault];
        other.fault = cell.fault;
        other.lines.insert(other.lines.end(), cell.lines.begin(), cell.lines.end());
        ++others_cells[cell.fault];
    }
    for (auto& [fault, other] : others) groups.push_back(std::move(other));
    std::map<std::string, int> reactions;
    std::string refusal_result = "none defined";
    std::vector<std::string> hang_up_results;
    const auto t0 = std::chrono::steady_clock::now();
    double cells_seconds = 0;
    size_t merged = 0;

    run_flow([&] {
        // The first frame of a sanitizer build on a busy machine may take long: the start-up limit.
        ASSERT_TRUE(driver.wait_screen(sc.name, ScreenDriver::STARTUP_SECONDS)) << "the screen did not show";
        if (sc.name == "Login") type_credentials();
        for (const Cell& cell : groups) {
            const std::string where = (cell.action.empty() ? "(other messages)" : cell.action) + " / " +
                                      test::fault_name(cell.fault);
            driver.doing(where);
            const bool waited = std::find(sc.waits_for.begin(), sc.waits_for.end(), cell.action) != sc.waits_for.end();
            const bool acted_on = waited || (sc.name == "Login" && cell.action == "login_failed");
            const bool any = acted_on && std::any_of(cell.lines.begin(), cell.lines.end(),
                                                     [&](const HostileLine* l) { return actionable(*l, cell.action); });
            // A screen that waits without drawing takes one reply per request: a line is a round, up
            // to 12 lines spread over the cell (every line of an entry reply is also merged below).
            std::vector<std::vector<const HostileLine*>> rounds;
            if (waited && sc.blocking && cell.action != "character_list") {
                const size_t n = cell.lines.size(), k = std::min<size_t>(n, 12);
                for (size_t i = 0; i < k; ++i) rounds.push_back({cell.lines[k == 1 ? 0 : i * (n - 1) / (k - 1)]});
            } else {
                rounds.push_back(cell.lines);
            }
            if (cell.action == "enter_game_ok") {
                for (const HostileLine* l : cell.lines) {
                    if (!parses_as(*l, cell.action)) continue;
                    Json record = hero(101);
                    CharacterSelection::merge_entry(record, Json::parse(l->bytes));
                    EXPECT_TRUE(record.is_object() && bool_or(record, "spawned", false) && find_field(record, "enemies") &&
                                record["enemies"].is_array())
                        << where;
                    ++merged;
                }
            }
            Outcome o;
            const size_t handler0 = lines.count_prefix(HANDLER_ERROR), parse0 = lines.count_prefix(PARSE_ERROR) + lines.count_prefix(DECODE_ERROR),
                         dropped0 = lines.count_prefix(DROPPED_LINE);
            for (const auto& round : rounds) {
                if (waited && sc.blocking) drain();
                set_mark();
                answer_logins = !waited;
                if (waited) {
                    const size_t from = server.all_lines().size();
                    const std::string request = sc.ask(*this, cell.action);
                    if (!wait_sent_after(request, from)) {
                        ADD_FAILURE() << where << ": the screen did not send \"" << request << "\"";
                        break;
                    }
                }
                for (const HostileLine* l : round) server.send_raw(conn(), l->bytes + "\n");
                const bool takes = std::any_of(round.begin(), round.end(), [&](const HostileLine* l) { return parses_as(*l, cell.action); });
                if (waited && sc.blocking && !takes) server.send_line(conn(), good_reply(cell.action).dump());
                EXPECT_TRUE(settle()) << where << ": the client did not get through the lines";
                o.reaction = sc.react(*this, cell);
                answer_logins = true;
                o.sent += round.size();
                if (waited && sc.blocking) {
                    EXPECT_EQ(o.reaction, "proceeded") << where << printed_since_mark_text();
                } else if (acted_on && any) {
                    EXPECT_TRUE(o.reaction == "proceeded" || o.reaction == "refused") << where << ": " << o.reaction;
                } else {
                    EXPECT_EQ(o.reaction, "stayed") << where;
                }
                ++reactions[o.reaction];
            }
            o.handler_errors = lines.count_prefix(HANDLER_ERROR) - handler0;
            o.parse_errors = lines.count_prefix(PARSE_ERROR) + lines.count_prefix(DECODE_ERROR) - parse0;
            o.dropped = lines.count_prefix(DROPPED_LINE) - dropped0;
            EXPECT_EQ(o.handler_errors, 0u) << where;
            if (cell.fault == Fault::invalid_utf8 || cell.fault == Fault::deep_nesting) {
                EXPECT_EQ(o.parse_errors, o.sent) << where;
            }
            if (cell.fault == Fault::overlong_line) {
                EXPECT_EQ(o.dropped, o.sent) << where;
            }
            if (cell.fault == Fault::well_formed || cell.fault == Fault::missing_fields || cell.fault == Fault::huge_arrays ||
                cell.fault == Fault::terminal_text || cell.fault == Fault::hostile_paths) {
                EXPECT_EQ(o.parse_errors + o.dropped, 0u) << where;
            }
            matrix.emplace_back(&cell, o);
        }

        cells_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (sc.refusal) {
            driver.doing("the refusal");
            refusal_result = sc.refusal(*this);
            EXPECT_EQ(refusal_result, "") << "refusal";
        }

        driver.on_main([&] {
            enter_timeout = CharacterSelection::ENTER_TIMEOUT;
            if (selection) selection->set_enter_timeout(enter_timeout);
        });
        std::mt19937 random(20261216);
        for (int round = 0; round < sc.hang_ups; ++round) {
            driver.doing("hang-up " + std::to_string(round));
            set_mark();
            const long frames_at_ask = driver.frames();
            if (round == 0 && sc.hang_up_in_wait) {
                const size_t from = server.all_lines().size();
                const std::string request = sc.ask(*this, sc.waits_for.front());
                EXPECT_TRUE(wait_sent_after(request, from)) << "hang-up " << round;
            }
            EXPECT_TRUE(hang_up_at_random(random)) << "hang-up " << round << ": the client did not notice";
            if (round == 0 && sc.hang_up_in_wait && sc.blocking) {
                // Nothing answers on a dead connection: the wait ends with the screen's own line and
                // its message, while the frames go on (counted from the request: a slow build may
                // spend most of the wait on the hostile lines before the hang-up).
                const std::string line = "[!] Error: Did not receive 'enter_game_ok' from server.";
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(25);
                while (printed_since_mark(line) == 0 && std::chrono::steady_clock::now() < until) driver.wait_frames(1, 1);
                driver.wait_frames(2, 5);
                const size_t timed_out = printed_since_mark(line);
                EXPECT_EQ(timed_out, 1u);
                EXPECT_GT(driver.frames() - frames_at_ask, 100);
                std::string shown;
                driver.on_main([&] {
                    if (selection) shown = selection->message().text();
                });
                // The hostile lines sent before the hang-up are taken in first: a slow build may still
                // be at them when the wait runs out, and then the connection was up when it ended.
                const size_t lost_at =
                    std::min(first_since_mark("[!] Server disconnected"), first_since_mark("[!] Receive error: "));
                const bool lost_first = lost_at < first_since_mark(line);
                EXPECT_EQ(shown, lost_first ? "Could not enter the world: the connection to the server was lost."
                                            : "Could not enter the world: the server did not answer in time.")
                    << printed_since_mark_text();
                refusal_result = timed_out == 1 ? "" : "no time-out line";
            }
            const std::string result = sc.come_back(*this);
            EXPECT_EQ(result, "") << "hang-up " << round;
            hang_up_results.push_back(result.empty() ? "went on" : result);
        }
    });

    // The matrix of this screen.
    std::printf("\n%s: %-24s %-17s %6s %8s %7s %8s  %s\n", sc.name.c_str(), "message", "fault", "lines", "handler!", "parse!",
                "dropped", "reaction");
    size_t total_lines = 0;
    std::set<std::string> kinds;
    std::set<Fault> faults;
    for (const Cell& cell : all) {
        kinds.insert(cell.action);
        faults.insert(cell.fault);
    }
    for (const auto& [cell, o] : matrix) {
        const std::string label = cell->action.empty()
                                      ? "(" + std::to_string(others_cells[cell->fault]) + " other cells)"
                                      : cell->action;
        std::printf("%s: %-24s %-17s %6zu %8zu %7zu %8zu  %s\n", sc.name.c_str(), label.c_str(),
                    test::fault_name(cell->fault), o.sent, o.handler_errors, o.parse_errors, o.dropped, o.reaction.c_str());
        total_lines += o.sent;
    }
    std::string reaction_text;
    for (const auto& [r, n] : reactions) reaction_text += " " + r + "=" + std::to_string(n);
    if (!sc.refusal && reactions.count("refused")) refusal_result = "";
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("[matrix] %s: %zu messages x %zu faults -> %zu cells, %zu lines sent, rounds:%s; refusal: %s; "
                "hang-ups: %zu, the flow went on after %zu; entry replies merged: %zu; %.1f s (cells %.1f s)\n",
                sc.name.c_str(), kinds.size(), faults.size(), all.size(), total_lines, reaction_text.c_str(),
                refusal_result.empty() ? "shown" : refusal_result.c_str(), hang_up_results.size(),
                static_cast<size_t>(std::count(hang_up_results.begin(), hang_up_results.end(), "went on")), merged,
                seconds, cells_seconds);
}

const ScreenCase CASES[] = {
    {"Menu", false, {}, &show_menu, &ask_nothing, false, &react_passive, &come_back_by_login, nullptr, 2, false},
    {"SettingsMenu", false, {}, &show_settings, &ask_nothing, false, &react_passive, &come_back_by_login, nullptr, 1, false},
    {"Login", false, {"character_list"}, &show_login, &ask_login, true, &react_login, &come_back_login, &refuse_login, 3, false},
    {"UserCreation", false, {"signup_ok", "signup_failed"}, &show_signup, &ask_signup, false, &react_signup,
     &come_back_signup, nullptr, 3, true},
    {"CharacterCreation", true, {"name_valid", "character_created"}, &show_creation, &ask_creation, false,
     &react_creation, &come_back_creation, &refuse_creation, 3, true},
    {"CharacterSelection", true, {"enter_game_ok", "delete_character_ok"}, &show_selection, &ask_selection, true,
     &react_selection, &come_back_selection, nullptr, 3, true},
};

void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.name; }

TEST_P(HostileScreens, EveryReplyBrokenEveryWayAndHangUpsAtRandomPoints) { run_case(); }

INSTANTIATE_TEST_SUITE_P(Screens, HostileScreens, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) { return info.param.name; });

}  // namespace
}  // namespace vd
