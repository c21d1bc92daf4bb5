// Which sound an event makes, where it is heard, and which channel it takes.
#include "audio/audio_manager.h"
#include "core/config.h"
#include "disk_audio.h"
#include "entities/client_enemy_manager.h"
#include "entities/enemy.h"
#include "sound/channel_budget.h"
#include "sound/focus_mute.h"
#include "sound/menu_sound.h"
#include "sound/sound_placement.h"
#include "entities/networked_players.h"
#include "sound/world_sound.h"

#include <gtest/gtest.h>

#include <set>

namespace vd {
namespace {

TEST(ChannelBudget, ChoosesAFreeChannelTheOldestCopyOrTheOldestSound) {
    // Four channels and at most two copies of one sound, as the claims below bear out.
    ChannelBudget budget(4, 2);
    std::set<int> busy;
    // The busy set decides which channels count as playing, so the test controls endings without a
    // mixer.
    auto playing = [&](int ch) { return busy.count(ch) > 0; };
    auto claim = [&](const std::string& sound) {
        const int ch = budget.claim(sound, playing);
        busy.insert(ch);
        return ch;
    };
    EXPECT_EQ(claim("a"), 0);
    EXPECT_EQ(claim("a"), 1);
    EXPECT_EQ(claim("a"), 0) << "a third copy replaces the oldest copy";
    EXPECT_EQ(claim("a"), 1);
    EXPECT_EQ(claim("b"), 2);
    EXPECT_EQ(claim("c"), 3);
    // Channel 0 was claimed third, before 1 (fourth), 2 and 3, so it is the oldest sound and gives
    // way.
    EXPECT_EQ(claim("d"), 0) << "every channel busy: the oldest sound of all gives way";
    EXPECT_EQ(budget.sound_on(0), "d");
    busy.erase(2);
    EXPECT_EQ(claim("e"), 2) << "a channel whose sound ended is free again";
    busy.clear();
    // With every channel free, the lowest one is chosen again, whatever ran before.
    EXPECT_EQ(claim("a"), 0);
}

TEST(SoundPlacement, PansByPlaceAndFadesWithDistanceUpToOneScreenWidth) {
    // Half a width is 960, so the edges are 960 from the middle and one width out is 1920.
    const SDL_Rect view{1000, 200, 1920, 1080};  // the middle is at (1960, 740)
    struct Case {
        const char* name;
        double x, y;
        bool heard;
        double pan, gain;
    };
    const Case cases[] = {
        {"middle", 1960, 740, true, 0.0, 1.0},
        {"right edge", 2920, 740, true, SoundPlacement::MAX_PAN, 0.65},
        {"left edge", 1000, 740, true, -SoundPlacement::MAX_PAN, 0.65},
        {"one width to the right", 3880, 740, true, SoundPlacement::MAX_PAN, SoundPlacement::FAR_GAIN},
        {"beyond one width", 3881, 740, false, 0, 0},
        {"far below", 1960, 740 + 1921, false, 0, 0},
        {"not a number", std::nan(""), 740, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<SoundPlacement> where = SoundPlacement::in_view(c.x, c.y, view);
        ASSERT_EQ(where.has_value(), c.heard);
        if (!where) continue;
        EXPECT_NEAR(where->pan, c.pan, 1e-9);
        EXPECT_NEAR(where->gain, c.gain, 1e-9);
    }
    // A default placement plays at full level on both sides.
    EXPECT_EQ(SoundPlacement{}.left_level(), 255);
    EXPECT_EQ(SoundPlacement{}.right_level(), 255);
    // Pan and gain both at 1.0: all on the right at full level.
    const SoundPlacement right{1.0, 1.0};
    EXPECT_EQ(right.left_level(), 0);
    EXPECT_EQ(right.right_level(), 255);
}

TEST(FocusMute, LosingTheFocusMutesOnlyWhenConfigured) {
    for (int setting : {1, 0}) {
        SCOPED_TRACE(setting);
        config().MUTE_UNFOCUSED = setting;
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        FocusMute::note(event);
        // Losing focus mutes only when MUTE_UNFOCUSED is 1.
        EXPECT_EQ(AudioManager::muted(), setting == 1);
        event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
        FocusMute::note(event);
        // Gaining focus unmutes under both settings.
        EXPECT_FALSE(AudioManager::muted());
    }
    // The global config is restored so that later tests see the defaults.
    config() = Config();
}

TEST(FocusMute, TheKeyIsReadFromTheConfiguration) {
    Config c;
    EXPECT_EQ(c.MUTE_UNFOCUSED, 1) << "on by default";
    parse_config_text("MUTE_UNFOCUSED = 0\n", c);
    EXPECT_EQ(c.MUTE_UNFOCUSED, 0);
}

// The effects sounding now, by name.
std::multiset<std::string> sounding(const AudioManager& audio) {
    // A multiset, so two copies of one effect on two channels both appear.
    std::multiset<std::string> names;
    for (int ch = 0; ch < ChannelBudget::CHANNELS; ++ch) {
        if (!Mix_Playing(ch)) continue;
        for (const auto& [name, chunk] : audio.sounds)
            if (chunk.get() == Mix_GetChunk(ch)) names.insert(name);
    }
    return names;
}

Json enemy(int id, const std::string& name, double x, bool boss = false) {
    // Every enemy stands at y 500, inside the view's height, so only x matters for distance.
    return Json{{"id", id}, {"name", name}, {"x", x}, {"y", 500}, {"actions", Json::object()}, {"is_boss", boss}};
}

TEST(WorldSound, EachEventMakesItsSoundOnce) {
    test::DiskAudio disk;
    AudioManager audio;
    ClientEnemyManager enemies;
    enemies.add_enemy(enemy(1, "Slime", 900));
    enemies.add_enemy(enemy(2, "Ogre Warlord", 1000, true));
    enemies.add_enemy(enemy(3, "Cave Wolf", 800));
    enemies.add_enemy(enemy(4, "Bat", 700));
    // From the middle at 960, x 9000 is 8040 away, beyond one width of 1920, so its death is
    // silent.
    enemies.add_enemy(enemy(5, "Goblin", 9000));  // far off screen
    const SDL_Rect view{0, 0, 1920, 1080};
    // The player's own id: a whisper from 7 is the player's own and makes no sound.
    const Json me = 7;
    struct Case {
        const char* name;
        Json message;
        std::multiset<std::string> heard;
    };
    const Case cases[] = {
        {"hit", {{"action", "attack_ok"}, {"data", {{"enemy_id", 1}, {"damage", 5}}}}, {"hit_enemy"}},
        {"hit on an unknown enemy", {{"action", "attack_ok"}, {"data", {{"enemy_id", 99}, {"damage", 5}}}}, {}},
        {"player hit", {{"action", "player_damaged"}, {"data", {{"damage", 3}, {"enemy_name", "Slime"}}}}, {"player_hurt"}},
        {"player hit without damage", {{"action", "player_damaged"}, {"data", {{"damage", "x"}}}}, {}},
        {"slime dies", {{"action", "enemy_death"}, {"data", {{"id", 1}}}}, {"death_slime"}},
        {"boss dies", {{"action", "enemy_death"}, {"data", {{"id", 2}}}}, {"death_boss"}},
        {"wolf dies", {{"action", "enemy_death"}, {"data", {{"id", 3}}}}, {"death_wolf"}},
        {"another kind dies", {{"action", "enemy_death"}, {"data", {{"id", 4}}}}, {"enemy_death"}},
        {"a death beyond one screen width", {{"action", "enemy_death"}, {"data", {{"id", 5}}}}, {}},
        {"loot", {{"action", "item_dropped_from_enemy"}, {"data", {{"item", Json::object()}}}}, {"loot"}},
        {"gold", {{"action", "reward"}, {"data", {{"xp", 5}, {"gold", 3}, {"level_up", false}}}}, {"gold"}},
        {"no gold", {{"action", "reward"}, {"data", {{"xp", 5}, {"gold", 0}, {"level_up", false}}}}, {}},
        {"level up", {{"action", "reward"}, {"data", {{"xp", 5}, {"gold", 3}, {"level_up", true}}}}, {"level_up"}},
        {"potion", {{"action", "item_used"}, {"data", {{"healed", 20}}}}, {"potion"}},
        {"whisper in", {{"action", "chat_message"}, {"data", {{"kind", "whisper"}, {"from_id", 8}, {"text", "hi"}}}}, {"whisper"}},
        {"own whisper out", {{"action", "chat_message"}, {"data", {{"kind", "whisper"}, {"from_id", 7}, {"text", "hi"}}}}, {}},
        {"map line", {{"action", "chat_message"}, {"data", {{"kind", "map"}, {"from_id", 8}, {"text", "hi"}}}}, {}},
        {"refusal", {{"action", "item_use_refused"}, {"status", "error"}, {"message", "You have fallen"}}, {"ui_error"}},
        {"position echo", {{"action", "enemy_update"}, {"data", Json::array()}}, {}},
        {"not an object", Json::array({1, 2}), {}},
    };
    WorldSound sound(audio, me);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Halting every channel first means only this message's sounds are counted.
        Mix_HaltChannel(-1);
        sound.hear(c.message, enemies, view);
        // Messages with no sound of their own, an unknown id, or a message that is not an object
        // must leave every channel quiet.
        EXPECT_EQ(sounding(audio), c.heard);
    }
}

TEST(WorldSound, TheSwingTheFallTheReturnAndTravel) {
    test::DiskAudio disk;
    AudioManager audio;
    WorldSound sound(audio, Json(7));
    struct Step {
        bool attacking, fallen;
        std::multiset<std::string> heard;
    };
    const Step steps[] = {
        {false, false, {}},        {true, false, {"swing"}}, {true, false, {}},  // a held attack swings once
        {false, false, {}},        {true, false, {"swing"}}, {false, true, {"fall"}},
        {false, true, {}},         {false, false, {"return"}},
    };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(i++);
        Mix_HaltChannel(-1);
        sound.after_input(s.attacking, s.fallen);
        EXPECT_EQ(sounding(audio), s.heard);
    }
    Mix_HaltChannel(-1);
    // Travel plays portal without any input step.
    sound.travelled();
    EXPECT_EQ(sounding(audio), std::multiset<std::string>{"portal"});
}

// Another player's swing is heard from where its figure stands: not beyond a screen width, not for
// a figure that is not shown, and not for the player's own id.
TEST(WorldSound, AnotherPlayersSwingIsHeardWhereItStands) {
    test::DiskAudio disk;
    AudioManager audio;
    ClientEnemyManager enemies;
    // The figures are built with the same own id 7 as WorldSound.
    NetworkedPlayers players(Json(7));
    // x 1500 lies in the view and x 9000 far beyond one width from its middle.
    players.handle_spawn(Json{{"id", 3}, {"name", "Near"}, {"x", 1500}, {"y", 500}});
    players.handle_spawn(Json{{"id", 4}, {"name", "Far"}, {"x", 9000}, {"y", 500}});
    const SDL_Rect view{0, 0, 1920, 1080};
    WorldSound sound(audio, Json(7));
    struct Case {
        Json id;
        bool with_players;
        std::multiset<std::string> heard;
    };
    // Heard: the near figure. Silent: the far one, an unknown id, the player's own id, and the
    // near one when no figures are passed.
    const Case cases[] = {{3, true, {"swing"}}, {4, true, {}}, {99, true, {}}, {7, true, {}}, {3, false, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.dump() + (c.with_players ? "" : " without the figures"));
        Mix_HaltChannel(-1);
        sound.hear(Json{{"action", "player_swing"}, {"data", {{"id", c.id}, {"direction", "left"}}}}, enemies, view,
                   c.with_players ? &players : nullptr);
        EXPECT_EQ(sounding(audio), c.heard);
    }
}

TEST(MenuSound, MovesTickAndChoicesChime) {
    test::DiskAudio disk;
    AudioManager audio;
    const MenuSound menu(&audio);
    struct Case {
        bool moved, chosen;
        std::multiset<std::string> heard;
    };
    // A choice plays ui_confirm alone, whether or not a move came with it.
    for (const Case& c : {Case{false, false, {}}, Case{true, false, {"ui_move"}}, Case{true, true, {"ui_confirm"}},
                          Case{false, true, {"ui_confirm"}}}) {
        Mix_HaltChannel(-1);
        menu.after(c.moved, c.chosen);
        EXPECT_EQ(sounding(audio), c.heard);
    }
    Mix_HaltChannel(-1);
    menu.refuse();
    EXPECT_EQ(sounding(audio), std::multiset<std::string>{"ui_error"});
    // A default MenuSound has no manager, and its calls make no sound.
    MenuSound().after(true, true);  // without an audio manager: silent, and no fault
}

}  // namespace
}  // namespace vd
