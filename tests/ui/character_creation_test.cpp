// Character creation: name rules, the server's answers in any step, the hair step and the request.
#include "core/resource_path.h"
#include "network/game_client.h"
#include "ui/character_creation.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

namespace vd {
namespace {
using namespace vd::test;

// Each test calls start before using server_ or client_, which stay null until then; it makes a
// loopback server that answers with the given replies and a client connected to it.
class CreationScreen : public UiTest {
protected:
    void start(Replies replies) {
        server_ = std::make_unique<LoopbackServer>(answer(std::move(replies)));
        client_ = std::make_unique<GameClient>("127.0.0.1", server_->port());
        client_->connect();
        // Waiting until the server has seen the connection makes connection 0 this client, which
        // server_says and received rely on.
        ASSERT_TRUE(server_->wait_for_connections(1));
    }
    void server_says(const Json& message) { server_->send_line(0, message.dump()); }
    // A StepScript condition that turns true once the server has received at least one message
    // with this action.
    std::function<bool()> sent(const std::string& action) {
        return [this, action] { return !received(*server_, action).empty(); };
    }
    std::unique_ptr<LoopbackServer> server_;
    // Declared after server_, so the client is destroyed first while the server still exists.
    std::unique_ptr<GameClient> client_;
};

// Never answers, so each reply comes from server_says in the test's own steps, at the step it
// belongs to.
Replies silent() {
    return [](const Json&) { return std::vector<Json>{}; };
}

// The order is by byte value, so uppercase comes before lowercase: "A first" (65), "Medium…" (77),
// "Short…" (83), then "b lower" (98).
TEST_F(CreationScreen, HairStylesAreTheSortedFoldersOnly) {
    EXPECT_EQ(CharacterCreation::list_hair_folders(),
              (std::vector<std::string>{"Medium 01 - Page", "Short 02 - Bob"}));
    std::filesystem::create_directories(base() / "client/assets/images/Characters/Hair/A first");
    std::filesystem::create_directories(base() / "client/assets/images/Characters/Hair/b lower");
    EXPECT_EQ(CharacterCreation::list_hair_folders(),
              (std::vector<std::string>{"A first", "Medium 01 - Page", "Short 02 - Bob", "b lower"}));
    std::filesystem::remove_all(base() / "client/assets/images/Characters/Hair");
    // With the Hair folder gone, the list is empty rather than an error.
    EXPECT_TRUE(CharacterCreation::list_hair_folders().empty());
}

// The expected name is twelve characters but fifteen bytes (é takes two, 名 three), so the limit
// counts characters.
TEST_F(CreationScreen, NameTakesTwelveLettersOrDigitsOfAnyScript) {
    start(silent());
    CharacterCreation screen(window(), *client_);
    push_text("Ab c-1!");  // the blank, the dash and the "!" are refused
    push_text("\xc3\xa9\xe5\x90\x8d");  // é and 名
    push_text("xyzuvwq");  // only five more fit
    push_key(SDLK_BACKSPACE);
    push_text("9");
    push_key(SDLK_RETURN);
    // The first Escape only drops the wait for name_valid; run returns nullopt only after the
    // second.
    push_key(SDLK_ESCAPE);  // stops waiting for the answer
    push_key(SDLK_ESCAPE);  // leaves
    EXPECT_EQ(screen.run(), std::nullopt);
    EXPECT_EQ(screen.name_text(), "Abc1\xc3\xa9\xe5\x90\x8dxyzuv9");
    // The check_name still reaches the server even though the wait for its answer was dropped on
    // screen.
    ASSERT_TRUE(wait_for_action(*server_, "check_name"));
    EXPECT_EQ(received(*server_, "check_name")[0]["data"]["name"], "Abc1\xc3\xa9\xe5\x90\x8dxyzuv9");
}

TEST_F(CreationScreen, EmptyNameIsCheckedAndARefusalShowsTheReason) {
    start(silent());
    CharacterCreation screen(window(), *client_);
    // Each helper builds a StepScript condition; the screen is captured by reference and the
    // literal's pointer by value.
    auto state_is = [&](const char* st) { return [&screen, st] { return screen.state() == st; }; };
    auto error_is = [&](const char* e) { return [&screen, e] { return screen.error_msg() == e; }; };
    StepScript steps;
    steps.then("CharacterCreation", [] { push_key(SDLK_RETURN); })
        .then("CharacterCreation", sent("check_name"), [&] { server_says({{"action", "name_valid"}, {"ok", false}}); })
        .then("CharacterCreation", error_is("Invalid name"),
              [&] { server_says({{"action", "name_valid"}, {"ok", 0}, {"reason", "Name taken"}}); })
        .then("CharacterCreation", error_is("Name taken"),
              [&] { server_says({{"action", "name_valid"}, {"ok", "yes"}}); })  // any true value accepts
        .then("CharacterCreation", state_is("gender"), [] { push_quit(); });
    screen.set_frame_hook(steps.hook());
    EXPECT_EQ(screen.run(), std::nullopt);
    EXPECT_TRUE(steps.finished());
    // Return on an empty field still sends check_name with the empty name.
    EXPECT_EQ(received(*server_, "check_name")[0]["data"]["name"], "");
    // The accepting reply also cleared the earlier refusal's text.
    EXPECT_EQ(screen.error_msg(), "");
}

// Index and facing are read after quitting, so they show what survived Escape and the return to
// the hair step.
TEST_F(CreationScreen, HairKeysOnlyInTheHairStepAndEscapeKeepsTheChoices) {
    start(silent());
    CharacterCreation screen(window(), *client_);
    StepScript steps;
    steps.then("CharacterCreation", [] {
             push_text("Kai");
             push_key(SDLK_RETURN);
         })
        .then("CharacterCreation", sent("check_name"), [&] { server_says({{"action", "name_valid"}, {"ok", true}}); })
        .then("CharacterCreation", [&] { return screen.state() == "gender"; },
              [] {
                  // Gender step: A and Right change nothing; Down picks "Female".
                  push_key(SDLK_a);
                  push_key(SDLK_RIGHT);
                  push_key(SDLK_DOWN);
                  push_key(SDLK_RETURN);
                  // Hair step: three times D wraps around the two styles; Left turns to face left.
                  push_key(SDLK_d);
                  push_key(SDLK_d);
                  // With two styles, three presses go 0 → 1 → 0 → 1, which is the hair_index of 1
                  // checked below.
                  push_key(SDLK_d);
                  push_key(SDLK_LEFT);
                  push_key(SDLK_ESCAPE);  // back to gender
              })
        .then("CharacterCreation", [&] { return screen.state() == "gender"; }, [] { push_key(SDLK_RETURN); })
        .then("CharacterCreation", [&] { return screen.state() == "hair"; }, [] { push_quit(); });
    screen.set_frame_hook(steps.hook());
    EXPECT_EQ(screen.run(), std::nullopt);
    EXPECT_TRUE(steps.finished());
    EXPECT_EQ(screen.gender_index(), 1u);
    EXPECT_EQ(screen.hair_index(), 1u);
    EXPECT_EQ(screen.facing_direction(), "left");
}

// A name_valid that arrives while the hair step is showing takes the screen back to the gender
// step.
TEST_F(CreationScreen, NameValidInTheHairStepGoesBackToGender) {
    start(silent());
    CharacterCreation screen(window(), *client_);
    StepScript steps;
    steps.then("CharacterCreation", [] { push_key(SDLK_RETURN); })
        .then("CharacterCreation", sent("check_name"), [&] { server_says({{"action", "name_valid"}, {"ok", true}}); })
        .then("CharacterCreation", [&] { return screen.state() == "gender"; }, [] { push_key(SDLK_RETURN); })
        .then("CharacterCreation", [&] { return screen.state() == "hair"; },
              [&] { server_says({{"action", "name_valid"}, {"ok", true}}); })
        .then("CharacterCreation", [&] { return screen.state() == "gender"; }, [] { push_quit(); });
    screen.set_frame_hook(steps.hook());
    screen.run();
    EXPECT_TRUE(steps.finished());
}

TEST_F(CreationScreen, CreatedCharacterEndsTheScreenAndTheOldHandlerComesBack) {
    // The check_name reply also brings a "chat" that the screen does not use, so it should reach
    // the handler set before the screen.
    start([](const Json& m) -> std::vector<Json> {
        const std::string action = string_or(m, "action", "");
        if (action == "check_name") return {{{"action", "name_valid"}, {"ok", true}}, {{"action", "chat"}}};
        if (action == "create_character")
            return {{{"action", "character_created"}, {"character", character(42, "Dara")}}};
        return {};
    });
    // Polled below with SDL_Delay while messages are still being delivered, so the count is
    // atomic.
    std::atomic<int> passed_on{0};
    client_->set_on_message([&passed_on](const Message&) { ++passed_on; });
    CharacterCreation screen(window(), *client_);
    StepScript steps;
    steps.then("CharacterCreation", [] {
             push_text("Dara");
             push_key(SDLK_RETURN);
         })
        .then("CharacterCreation", [&] { return screen.state() == "gender"; }, [] { push_key(SDLK_RETURN); })
        .then("CharacterCreation", [&] { return screen.state() == "hair"; }, [] { push_key(SDLK_RETURN); });
    screen.set_frame_hook(steps.hook());
    std::optional<Json> created = screen.run();
    ASSERT_TRUE(created);
    EXPECT_EQ((*created)["id"], 42);
    const auto sent = received(*server_, "create_character");
    ASSERT_EQ(sent.size(), 1u);
    // Untouched choices give the defaults: gender "Male", the first sorted hair folder and a null
    // hair_color.
    EXPECT_EQ(sent[0]["data"], (Json{{"name", "Dara"}, {"gender", "Male"}, {"hair", "Medium 01 - Page"}, {"hair_color", nullptr}}));
    EXPECT_EQ(lines_.count_prefix("Creating character: "), 1u);
    EXPECT_EQ(passed_on.load(), 1);  // "chat" went on to the handler of before
    server_->send_line(0, R"({"action":"after"})");
    // Polls up to 400 × 5 ms, two seconds, for the old handler to receive "after" once the screen
    // is gone.
    for (int i = 0; i < 400 && passed_on.load() < 2; ++i) SDL_Delay(5);
    EXPECT_EQ(passed_on.load(), 2);
}

// A "character_created" whose "character" is no record (absent, null, a number, a text, an array)
// is ignored with a line: the screen keeps waiting, and only a record ends it.
TEST_F(CreationScreen, CreatedReplyWithoutARecordIsIgnored) {
    start(silent());
    CharacterCreation screen(window(), *client_);
    const std::optional<Json> not_records[] = {std::nullopt, Json(nullptr), Json(17), Json("Dara"),
                                                Json::array({character(42, "Dara")})};
    int frames = 0;
    // On frame 1 the five non-record replies go out, on frame 400 a real record, and past frame
    // 2000 a quit ends the run if nothing else did.
    screen.set_frame_hook([&](std::string_view) {
        if (++frames == 1) {
            for (const std::optional<Json>& c : not_records) {
                Json reply{{"action", "character_created"}};
                if (c) reply["character"] = *c;
                server_says(reply);
            }
        }
        if (frames == 400) server_says({{"action", "character_created"}, {"character", character(43, "Eira")}});
        if (frames > 2000) push_quit();
    });
    std::optional<Json> created = screen.run();
    ASSERT_TRUE(created);
    EXPECT_EQ((*created)["id"], 43);
    // Reaching frame 400 shows that none of the five earlier replies ended the screen.
    EXPECT_GE(frames, 400);
    // One line for each of the five non-records.
    EXPECT_EQ(lines_.count("[!] Character creation reply without a character record"), 5u);
}

TEST_F(CreationScreen, WithoutHairStylesTheCharacterIsCreatedWithNullHair) {
    // The styles are removed before the screen is built, so its hair list starts empty.
    std::filesystem::remove_all(base() / "client/assets/images/Characters/Hair");
    start(silent());
    CharacterCreation screen(window(), *client_);
    EXPECT_TRUE(screen.hair_folders().empty());
    StepScript steps;
    steps.then("CharacterCreation", [] { push_key(SDLK_RETURN); })
        .then("CharacterCreation", sent("check_name"), [&] { server_says({{"action", "name_valid"}, {"ok", true}}); })
        .then("CharacterCreation", [&] { return screen.state() == "gender"; },
              [] {
                  push_key(SDLK_RETURN);  // gender -> hair
                  push_key(SDLK_d);       // no styles: nothing to choose
                  push_key(SDLK_RETURN);  // create
              })
        .then("CharacterCreation", sent("create_character"), [] { push_quit(); });
    screen.set_frame_hook(steps.hook());
    screen.run();
    ASSERT_TRUE(steps.finished());
    const Json data = received(*server_, "create_character")[0]["data"];
    EXPECT_TRUE(data["hair"].is_null());
    EXPECT_TRUE(data["hair_color"].is_null());
    // The hair index stays 0 after D, since there is no style to move to.
    EXPECT_EQ(screen.hair_index(), 0u);
    // No printed line names a hair sheet path.
    EXPECT_FALSE(any_line_contains(lines_, "Hair/"));  // the preview looked for no hair sheet
}

}  // namespace
}  // namespace vd
