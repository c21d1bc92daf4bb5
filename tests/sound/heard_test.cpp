// What a player hears, read back from SDL's disk audio driver.
#include "audio/audio_manager.h"
#include "disk_audio.h"
#include "sound/channel_budget.h"
#include "sound/map_music.h"
#include "sound/sound_placement.h"
#include "support/loopback_server.h"

#include <gtest/gtest.h>

namespace vd {
namespace {

using test::DiskAudio;
using test::Heard;

// The level of one clip as the mixer writes it at full sound volume.
constexpr int CLIP_PEAK = static_cast<int>(DiskAudio::CLIP_AMPLITUDE * 32767);
// Music is read from an MP3 and effects from a clip, both at the mixer's rate: at least a tenth of a
// clip's level counts as heard.
constexpr int AUDIBLE = CLIP_PEAK / 10;

// Lets the mixer write a little of whatever plays now; returns where the next sound starts.
std::size_t settle(const DiskAudio& disk, double seconds = 0.1) {
    // The mark is counted from the frames already written, so the default 0.1 s adds RATE/10
    // frames. The count returned can lie past the mark, so callers take it instead of the mark.
    const std::size_t mark = disk.frames_written() + static_cast<std::size_t>(seconds * AudioManager::RATE);
    EXPECT_TRUE(disk.wait_for_frames(mark));
    return disk.frames_written();
}

// Music plays at volume 0 so the mixer runs a track that adds nothing: the file must be zero
// before the swing, and from the swing on, reach near a clip's level or stay zero.
TEST(Heard, ASwingSoundsOverSilentMusicAndSoundVolumeZeroIsSilent) {
    struct Case {
        const char* name;
        double sound_volume;
        bool heard;
    };
    for (const Case& c : {Case{"full volume", 1.0, true}, Case{"volume 0", 0.0, false}}) {
        SCOPED_TRACE(c.name);
        DiskAudio disk;
        AudioManager audio;
        audio.set_music_volume(0.0);
        audio.play_music("background_menu");
        audio.set_sound_volume(c.sound_volume);
        // `before` is the first frame the swing can reach.
        const std::size_t before = settle(disk);
        audio.play_sound("swing");
        // Waiting until quiet and then settling puts the whole clip and its tail into the file
        // before it is closed.
        ASSERT_TRUE(disk.wait_until_quiet());
        settle(disk);
        const Heard heard = disk.close_and_read();
        // The range stops one buffer before `before`, leaving out frames that may already hold the
        // swing; the cast keeps the subtraction signed, since -1 means the end.
        EXPECT_EQ(heard.peak(0, static_cast<long long>(before) - AudioManager::BUFFER_FRAMES), 0)
            << "music at volume 0 is silent";
        if (c.heard)
            EXPECT_GT(heard.peak(before), CLIP_PEAK * 9 / 10);
        else
            EXPECT_EQ(heard.peak(before), 0);
    }
}

TEST(Heard, ASoundOnTheRightOfTheScreenIsLouderOnTheRight) {
    struct Case {
        const char* name;
        double x;  // world x; the view is 1920 wide from 0
        bool right_louder;
    };
    for (const Case& c : {Case{"right edge", 1800, true}, Case{"left edge", 100, false}}) {
        SCOPED_TRACE(c.name);
        DiskAudio disk;
        AudioManager audio;
        // y 540 is the view's middle height, so only x decides the pan.
        const std::optional<SoundPlacement> where = SoundPlacement::in_view(c.x, 540, SDL_Rect{0, 0, 1920, 1080});
        ASSERT_TRUE(where);
        const std::size_t before = settle(disk);
        audio.play_sound("enemy_death", &*where);
        ASSERT_TRUE(disk.wait_until_quiet());
        const Heard heard = disk.close_and_read();
        // Channel 0 is left and channel 1 right in the interleaved samples.
        const double left = heard.rms(0, before), right = heard.rms(1, before);
        // The sound must be heard at all, so that a ratio of two near-silent channels cannot pass.
        EXPECT_GT(std::max(left, right), 100.0);
        if (c.right_louder)
            EXPECT_GT(right, 2.0 * left);
        else
            EXPECT_GT(left, 2.0 * right);
    }
}

TEST(Heard, FiftyDeathsAtOnceStayWithinTheBudget) {
    DiskAudio disk;
    AudioManager audio;
    const std::size_t before = settle(disk);
    // Fifty requests for one effect in a single frame, then one other effect.
    for (int i = 0; i < 50; ++i) audio.play_sound("death_slime");
    audio.play_sound("gold");
    int slimes = 0;
    // A channel counts as a slime copy when it is playing the very chunk loaded for death_slime,
    // compared by pointer.
    for (int ch = 0; ch < ChannelBudget::CHANNELS; ++ch)
        if (Mix_Playing(ch) && Mix_GetChunk(ch) == audio.sounds.at("death_slime").get()) ++slimes;
    EXPECT_EQ(slimes, ChannelBudget::COPIES);
    // This is checked straight after the calls, while every claimed channel is still playing.
    EXPECT_EQ(Mix_Playing(-1), ChannelBudget::COPIES + 1) << "the gold still has a channel of its own";
    ASSERT_TRUE(disk.wait_until_quiet());
    const Heard heard = disk.close_and_read();
    // Three copies in step and a coin: four clips' level at most, and far from the clipping that fifty give.
    EXPECT_LE(heard.peak(before), 4 * CLIP_PEAK + 200);
    // A mix of fifty clips would reach full scale; here no sample may.
    EXPECT_EQ(heard.clipped(), 0u);
}

TEST(Heard, MissingAndBrokenEffectsWarnOnceAndPlayGoesOnInSilence) {
    test::LineCapture lines;
    // hit_enemy and loot are not written and swing is written as garbage.
    DiskAudio disk({"hit_enemy", "loot"}, {"swing"});
    AudioManager audio;
    // The second manager must not bring a second warning line.
    AudioManager second;  // the effects are loaded once per run
    EXPECT_EQ(lines.count_prefix("[!] Sound effects missing or unreadable"), 1u);
    // The one line names the broken effect first, then the missing ones in this order.
    EXPECT_EQ(lines.count("[!] Sound effects missing or unreadable (played as silence): swing, hit_enemy, loot"), 1u);
    const std::size_t before = settle(disk);
    audio.play_sound("swing");
    audio.play_sound("hit_enemy");
    // 0.3 s is room for the two failed effects to sound if they played, and the range up to here
    // must stay zero.
    const std::size_t after_missing = settle(disk, 0.3);
    audio.play_sound("gold");
    ASSERT_TRUE(disk.wait_until_quiet());
    const Heard heard = disk.close_and_read();
    EXPECT_EQ(heard.peak(before, static_cast<long long>(after_missing) - AudioManager::BUFFER_FRAMES), 0);
    // gold loaded normally, so the effects that failed do not stop the others.
    EXPECT_GT(heard.peak(after_missing), AUDIBLE) << "the effects that loaded still play";
}

TEST(Heard, MutedIsSilentForMusicAndEffects) {
    DiskAudio disk;
    AudioManager audio;
    audio.set_music_volume(1.0);
    audio.play_music("background_menu");
    const std::size_t loud_from = settle(disk, 0.2);
    // Muting is called on the class, not on `audio`, and it covers music and effects alike.
    AudioManager::set_muted(true);
    const std::size_t muted_from = settle(disk);
    audio.play_sound("swing");
    ASSERT_TRUE(disk.wait_until_quiet());
    // The end of the muted range is taken before unmuting, so the swing played while muted falls
    // inside it.
    const std::size_t muted_to = disk.frames_written();
    AudioManager::set_muted(false);
    settle(disk, 0.2);
    EXPECT_TRUE(audio.is_music_playing()) << "muting does not stop the music";
    const Heard heard = disk.close_and_read();
    // The four buffers before loud_from show the music at full volume.
    EXPECT_GT(heard.peak(loud_from - AudioManager::BUFFER_FRAMES * 4, loud_from), AUDIBLE);
    EXPECT_EQ(heard.peak(muted_from, static_cast<long long>(muted_to)), 0);
    // Two buffers after unmuting leave room for what was already mixed silent.
    EXPECT_GT(heard.peak(muted_to + AudioManager::BUFFER_FRAMES * 2), AUDIBLE);
}

TEST(Heard, AChangeOfMapFadesTheMusicOutAndTheNextTrackIn) {
    DiskAudio disk;
    AudioManager audio;
    audio.set_music_volume(1.0);
    MapMusic music(audio);
    // The first track fades in quickly; the 0.25 s settle gives it time to reach full level.
    audio.fade_to_music(MapMusic::track_of(100001), 50);
    const std::size_t full_from = settle(disk, 0.25);
    const int loads = AudioManager::music_loads();
    audio.fade_to_music(MapMusic::track_of(100002), 300);
    EXPECT_EQ(AudioManager::music_loads(), loads) << "the next track waits for the fade-out";
    // Each update lets MapMusic move on with the fade; the wait ends once the next track has been
    // loaded, exactly once.
    ASSERT_TRUE(test::wait_until([&] {
        music.update();
        return AudioManager::music_loads() == loads + 1;
    }));
    const std::size_t next_from = disk.frames_written();
    EXPECT_EQ(audio.current_track, MapMusic::track_of(100002));
    EXPECT_TRUE(audio.is_music_playing());
    settle(disk, 0.6);
    const Heard heard = disk.close_and_read();
    // The 4096 frames before full_from measure the first track at full level.
    const double full = heard.rms(0, full_from - 4096, full_from);
    EXPECT_GT(full, 100.0);
    // Just before the next track: quiet; after its fade-in: as loud as before.
    EXPECT_LT(heard.rms(0, next_from - 4096, next_from - AudioManager::BUFFER_FRAMES), full / 3);
    // The last 4096 frames come after the new track's fade-in.
    EXPECT_GT(heard.rms(0, heard.frames() - 4096), full / 2);
}

TEST(Heard, LeavingTheWorldStopsItsMusicSoTheTitleTrackStartsAgain) {
    DiskAudio disk;
    AudioManager shared;
    shared.play_music("background_menu");
    {
        AudioManager game;
        // Stopping music through one manager stops it for every manager, as the check on `shared`
        // shows.
        game.stop_music();  // the title track stops as the world is entered
        EXPECT_FALSE(shared.is_music_playing());
        MapMusic music(game);
        music.enter(100002);
        EXPECT_EQ(game.current_track, "client/assets/sounds/music/Hearth of Valdrenn.mp3");
        EXPECT_TRUE(shared.is_music_playing()) << "the map's track follows";
    }
    // When `game` goes out of scope, the map's track stops for `shared` too, and the title track
    // can then be started afresh.
    EXPECT_FALSE(shared.is_music_playing());
    shared.play_music("background_menu");
    EXPECT_TRUE(shared.is_music_playing());
    EXPECT_EQ(shared.current_track, "client/assets/sounds/music/The Fall of Arcana.mp3");
}

}  // namespace
}  // namespace vd
