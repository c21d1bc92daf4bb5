// Character selection against a scripted loopback server: entry, deletion, creation in an empty
// slot, focus and the drawing of the selected character.
#include "gfx/raster.h"
#include "network/game_client.h"
#include "ui/character_selection.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vd {
namespace {
using namespace vd::test;

TEST(EntryMerge, PlayerDataReplacesKeysEnemiesAreStoredAndSpawnedIsSet) {
    struct Case {
        const char* what;
        Json reply;
        Json expect_x, expect_map;
        std::size_t enemies;
    };
    const Json enemy{{"id", "e1"}, {"x", 5}, {"y", 6}};
    const Case cases[] = {
        {"full", {{"action", "enter_game_ok"}, {"player_data", {{"x", 10.5}, {"map_id", 7}}}, {"enemies", {enemy, enemy}}},
         10.5, 7, 2},
        {"no player_data", {{"action", "enter_game_ok"}, {"enemies", {enemy}}}, 1200, 100001, 1},
        {"no enemies", {{"action", "enter_game_ok"}, {"player_data", {{"x", 3}}}}, 3, 100001, 0},
        {"wrong types", {{"action", "enter_game_ok"}, {"player_data", "x"}, {"enemies", {{"a", 1}}}}, 1200, 100001, 0},
    };
    for (const Case& c : cases) {
        Json record = character(11, "Aria");
        CharacterSelection::merge_entry(record, c.reply);
        EXPECT_EQ(record["x"], c.expect_x) << c.what;
        EXPECT_EQ(record["map_id"], c.expect_map) << c.what;
        ASSERT_TRUE(record["enemies"].is_array()) << c.what;
        EXPECT_EQ(record["enemies"].size(), c.enemies) << c.what;
        EXPECT_EQ(record["spawned"], true) << c.what;
        EXPECT_EQ(record["name"], "Aria") << c.what;
    }
}

// A server that accepts a login and answers entry, deletion, name checks and creation.
Replies selection_server(bool answer_delete = true) {
    return [answer_delete](const Json& m) -> std::vector<Json> {
        const std::string action = string_or(m, "action", "");
        const Json data = object_or_empty(m, "data");
        if (action == "login") return {{{"action", "character_list"}, {"characters", Json::array()}, {"user", {{"id", 1}}}}};
        if (action == "select_character")
            return {{{"action", "enemy_update"}},
                    {{"action", "enter_game_ok"},
                     {"player_data", {{"x", 640}, {"y", 320}, {"map_id", 100001}}},
                     {"enemies", {{{"id", 1}, {"x", 1}, {"y", 2}}}}}};
        if (action == "delete_character" && answer_delete) return {{{"action", "delete_character_ok"}}};
        if (action == "check_name") return {{{"action", "name_valid"}, {"ok", true}}};
        if (action == "create_character")
            return {{{"action", "character_created"}, {"character", character(99, string_or(data, "name", "?"))}}};
        return {};
    };
}

class SelectionScreen : public UiTest {
protected:
    void connect(bool answer_delete = true, bool log_in = true) {
        server_ = std::make_unique<LoopbackServer>(answer(selection_server(answer_delete)));
        client_ = std::make_unique<GameClient>("127.0.0.1", server_->port());
        client_->connect();
        if (log_in) {
            ASSERT_TRUE(client_->login("hero01", "sesame99"));
        }
    }
    // The centre of a field's region.
    static SDL_Point centre(const CharacterSelection& screen, const std::string& field) {
        const SDL_Rect box = screen.layout().region(field)->bounding_box();
        return {box.x + box.w / 2, box.y + box.h / 2};
    }
    static void click(const CharacterSelection& screen, const std::string& field) {
        const SDL_Point p = centre(screen, field);
        push_click(p.x, p.y);
    }
    // On the screen's first frame the first slot is chosen and Delete pressed.
    static void ask_to_delete_the_first(const CharacterSelection& screen, FrameScript& script) {
        script.on("CharacterSelection", 0, [&screen] {
            click(screen, "slot0");
            push_key(SDLK_DELETE);
        });
    }
    // Runs the screen with `script` until one character is left: the deletion is waited for while
    // frames go on, and the screen is left once it is done (or after 3000 frames).
    auto run_until_one_left(CharacterSelection& screen, FrameScript& script) {
        screen.set_frame_hook([this, frames = 0, inner = script.hook()](std::string_view name) mutable {
            inner(name);
            if (name == "CharacterSelection" && (characters_.size() == 1 || ++frames > 3000)) push_quit();
        });
        return screen.run();
    }
    std::unique_ptr<LoopbackServer> server_;
    std::unique_ptr<GameClient> client_;
    std::vector<Json> characters_{character(11, "Aria"), character(12, "Brom")};
};

TEST_F(SelectionScreen, SixSlotsThenTheButtonsInTheFocusOrder) {
    connect();
    CharacterSelection screen(window(), characters_, *client_);
    ASSERT_EQ(screen.layout().slots().size(), 6u);
    EXPECT_EQ(screen.focus_order(), (std::vector<std::string>{"slot0", "slot1", "slot2", "slot3", "slot4", "slot5",
                                                              "start_btn", "delete_btn", "return_btn"}));
    EXPECT_EQ(screen.active_field(), "slot0");
    // Top row left to right, then the second row.
    EXPECT_LT(centre(screen, "slot0").x, centre(screen, "slot1").x);
    EXPECT_LT(centre(screen, "slot2").y, centre(screen, "slot3").y);
    // Hovering makes a field active; Tab and Down go forward, Up back, all wrapping.
    const SDL_Point p = centre(screen, "delete_btn");
    push_motion(p.x, p.y);
    push_key(SDLK_TAB);
    push_key(SDLK_DOWN);
    push_key(SDLK_UP);
    push_quit();
    EXPECT_TRUE(screen.run().empty());
    EXPECT_EQ(screen.active_field(), "return_btn");
    EXPECT_FALSE(screen.selected_slot());
}

TEST_F(SelectionScreen, StartEntersWithTheMergedRecord) {
    connect();
    CharacterSelection screen(window(), characters_, *client_);
    click(screen, "slot1");
    click(screen, "start_btn");
    ScreenResult result = screen.run();
    ASSERT_TRUE(result.has_record());
    const Json& record = *result.record;
    EXPECT_EQ(record["id"], 12);
    EXPECT_EQ(record["x"], 640);
    EXPECT_EQ(record["enemies"].size(), 1u);
    EXPECT_EQ(record["spawned"], true);
    EXPECT_EQ(characters_[1]["spawned"], true);  // the caller's list holds the merged record
    const auto sent = received(*server_, "select_character");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["data"]["char_id"], 12);
    EXPECT_EQ(lines_.count("[Client] Requesting to enter game with char_id: 12"), 1u);
    EXPECT_EQ(lines_.count("[Client] Received spawn data: (640, 320) on map 100001"), 1u);
}

TEST_F(SelectionScreen, StartWithoutASelectedCharacterSendsNothing) {
    connect();
    CharacterSelection screen(window(), characters_, *client_);
    click(screen, "start_btn");
    push_key(SDLK_DELETE);  // nothing selected: does nothing at all
    push_quit();
    EXPECT_TRUE(screen.run().empty());
    EXPECT_EQ(lines_.count("[!] No character selected to start the game."), 1u);
    EXPECT_EQ(lines_.count_prefix("[DEBUG] GameClient.logged_in"), 0u);
    EXPECT_TRUE(received(*server_, "select_character").empty());
}

TEST_F(SelectionScreen, DeletionAnsweredNoKeepsAndYesRemoves) {
    connect();
    CharacterSelection screen(window(), characters_, *client_);
    FrameScript script;
    ask_to_delete_the_first(screen, script);
    script.on("CharacterSelection.confirm", 0, [] {
        push_key(SDLK_x);  // any other key keeps the question open
        push_text("x");
        push_key(SDLK_n);
    });
    script.on("CharacterSelection", 1, [&] { click(screen, "delete_btn"); });
    script.on("CharacterSelection.confirm", 1, [] { push_key(SDLK_y); });
    EXPECT_TRUE(run_until_one_left(screen, script).empty());
    EXPECT_EQ(script.frames("CharacterSelection.confirm"), 2);
    const auto deletes = received(*server_, "delete_character");
    ASSERT_EQ(deletes.size(), 1u);
    EXPECT_EQ(deletes[0]["data"]["char_id"], 11);
    EXPECT_EQ(lines_.count("Deleted Aria confirmed by server"), 1u);
    EXPECT_EQ(lines_.count("[DEBUG] GameClient.logged_in: true"), 2u);
    ASSERT_EQ(characters_.size(), 1u);
    EXPECT_EQ(characters_[0]["name"], "Brom");  // moved up to slot0
    EXPECT_FALSE(screen.selected_slot());
}

// The name in the confirmation line comes from the server: control characters and escapes in it
// never reach the terminal.
TEST_F(SelectionScreen, TheDeletedNameIsPrintedHarmless) {
    characters_[0]["name"] = "Ar\x1b[2J\nia\x7f";
    connect();
    CharacterSelection screen(window(), characters_, *client_);
    FrameScript script;
    ask_to_delete_the_first(screen, script);
    script.on("CharacterSelection.confirm", 0, [] { push_key(SDLK_y); });
    EXPECT_TRUE(run_until_one_left(screen, script).empty());
    ASSERT_EQ(characters_.size(), 1u);
    EXPECT_EQ(lines_.count("Deleted Ar?[2J?ia? confirmed by server"), 1u);
    for (const std::string& line : lines_.lines())
        EXPECT_TRUE(std::none_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
            << line;
}

TEST_F(SelectionScreen, DeletionWithoutReplyKeepsTheCharacterAndTheSelection) {
    connect(/*answer_delete=*/false);
    CharacterSelection screen(window(), characters_, *client_);
    long waiting_frames = 0;
    StepScript steps;
    steps.then("CharacterSelection", [&] { screen.activate("slot1"); })
        .then("CharacterSelection", [&] { click(screen, "delete_btn"); })
        .then("CharacterSelection.confirm", [] { push_key(SDLK_y); })
        .then("CharacterSelection", [&] { return !screen.message().empty(); }, [] { push_quit(); });
    screen.set_frame_hook([&, inner = steps.hook(6000)](std::string_view name) {
        waiting_frames += screen.waiting();
        inner(name);
    });
    EXPECT_TRUE(screen.run().empty());
    ASSERT_TRUE(steps.finished());
    EXPECT_EQ(received(*server_, "delete_character").size(), 1u);
    EXPECT_EQ(lines_.count("[!] Request timed out"), 1u);
    EXPECT_EQ(lines_.count_prefix("Deleted "), 0u);
    EXPECT_EQ(characters_.size(), 2u);
    EXPECT_EQ(screen.selected_slot(), std::optional<std::size_t>(1));
    // The five seconds of the wait were frames of a live screen, and it said what happened.
    EXPECT_GT(waiting_frames, 50);
    EXPECT_EQ(screen.message().text(), "Could not delete Brom: the server did not answer in time.");
}

TEST_F(SelectionScreen, DeletionWhileNotLoggedInKeepsTheCharacter) {
    connect(/*answer_delete=*/true, /*log_in=*/false);
    CharacterSelection screen(window(), characters_, *client_);
    screen.activate("slot0");
    EXPECT_FALSE(screen.activate("delete_btn"));
    EXPECT_EQ(lines_.count("[DEBUG] GameClient.logged_in: false"), 1u);
    EXPECT_EQ(lines_.count("[!] Cannot delete character: not logged in"), 1u);
    EXPECT_EQ(characters_.size(), 2u);
    EXPECT_EQ(screen.selected_slot(), std::optional<std::size_t>(0));
}

TEST_F(SelectionScreen, FourthSlotWithTwoCharactersCreatesIntoTheThirdSlot) {
    connect();
    CharacterSelection screen(window(), characters_, *client_);
    StepScript steps;
    steps.then("CharacterSelection", [&] { click(screen, "slot3"); })
        .then("CharacterCreation", [] {
            push_text("Cara");
            push_key(SDLK_RETURN);  // check_name: accepted by the server
        })
        .then("CharacterSelection", [] { push_quit(); });
    // Return in the gender step, then Return in the hair step creates the character; every frame
    // of the creation screen after the name has been sent presses Return.
    screen.set_frame_hook([inner = steps.hook()](std::string_view name) {
        inner(name);
        if (name == "CharacterCreation") push_key(SDLK_RETURN);
    });
    screen.run();
    EXPECT_TRUE(steps.finished());
    ASSERT_EQ(characters_.size(), 3u);
    EXPECT_EQ(characters_[2]["name"], "Cara");
    EXPECT_EQ(screen.selected_slot(), std::optional<std::size_t>(2));
    const auto created = received(*server_, "create_character");
    ASSERT_GE(created.size(), 1u);
    EXPECT_EQ(created[0]["data"]["gender"], "Male");
    EXPECT_EQ(created[0]["data"]["hair"], "Medium 01 - Page");
    EXPECT_TRUE(created[0]["data"]["hair_color"].is_null());
}

TEST_F(SelectionScreen, AbandonedCreationLeavesTheEmptySlotSelected) {
    connect();
    CharacterSelection screen(window(), characters_, *client_);
    FrameScript script;
    script.on("CharacterSelection", 0, [&] { click(screen, "slot4"); });
    script.on("CharacterCreation", 0, [] { push_key(SDLK_ESCAPE); });
    script.on("CharacterSelection", 1, [&] {
        click(screen, "start_btn");
        click(screen, "return_btn");
    });
    screen.set_frame_hook(script.hook());
    EXPECT_EQ(screen.run().word, "menu");
    EXPECT_EQ(screen.selected_slot(), std::optional<std::size_t>(4));
    EXPECT_EQ(characters_.size(), 2u);
    EXPECT_EQ(lines_.count("[!] No character selected to start the game."), 1u);
}

TEST_F(SelectionScreen, SelectedCharacterIsShownWithItsPreviewOnThePanel) {
    connect();
    CharacterSelection screen(window(), characters_, *client_);
    screen.activate("slot0");
    screen.draw();
    SDL_Surface* s = window().surface();
    const SDL_Rect panel = screen.panel_rect();
    // 200 x 300 fitted into 256 x 336: factor 1.12 -> 224 x 336, at ((640-224)/3.8, (480-336)/3.2).
    EXPECT_EQ(panel.w, 224);
    EXPECT_EQ(panel.h, 336);
    EXPECT_EQ(panel.x, 109);
    EXPECT_EQ(panel.y, 45);
    // The preview is centred at (panel centre x, panel top + 0.76 of its height). Each fixture layer is a
    // 64 x 64 frame (96 x 96 at scale 1.5) painting its own band of rows: from the top body, hair,
    // head, torso, legs and feet show, each over the ones drawn before it.
    const int cx = panel.x + panel.w / 2, cy = panel.y + static_cast<int>(panel.h * 0.76);
    struct Band {
        int dy;
        Uint8 red;
        const char* layer;
    };
    const Band bands[] = {{-46, 200, "body"}, {-30, 180, "hair"},  {-20, 120, "head"},
                          {0, 90, "torso"},   {20, 60, "legs"},    {40, 30, "feet"}};
    for (const Band& b : bands) {
        const SDL_Color c = get_pixel(s, cx, cy + b.dy);
        EXPECT_EQ(c.r, b.red) << b.layer;
        EXPECT_EQ(c.b, 80) << b.layer;  // front-facing row 2: blue = 40 * 2
    }
    // The frame is 96 wide around the centre; beside it the panel's own colour.
    EXPECT_EQ(get_pixel(s, cx - 48, cy).r, 90);
    EXPECT_EQ(get_pixel(s, cx + 47, cy).r, 90);
    EXPECT_EQ(get_pixel(s, cx - 49, cy).r, 15);
    EXPECT_EQ(get_pixel(s, cx + 48, cy).r, 15);
}

}  // namespace
}  // namespace vd
