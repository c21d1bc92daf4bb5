/*
 * Tests AudioManager's music playback against a temporary resource tree that holds one fixture
 * track under the file name "background_menu" resolves to. Each test points the resource base at
 * that tree and restores it afterwards. The static music_loads counter shows whether a call loaded
 * the track again.
 */
#include "audio/audio_manager.h"

#include "core/resource_path.h"
#include "support/loopback_server.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace vd {
namespace {
namespace fs = std::filesystem;

class AudioManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SDL_Init(SDL_INIT_AUDIO); }
    void SetUp() override {
        saved_base_ = resource_base();
        // The process id keeps concurrent test runs from sharing one directory.
        base_ = fs::temp_directory_path() / ("vd_audio_" + std::to_string(::getpid()));
        fs::create_directories(base_ / "client/assets/sounds/music");
        // The fixture is copied under the file name the track entry points to, so no real game
        // music is needed.
        fs::copy_file(fs::path(VALDRENN_FIXTURES) / "audio/tone.mp3",
                      base_ / "client/assets/sounds/music/The Fall of Arcana.mp3", fs::copy_options::overwrite_existing);
        set_resource_base(base_.string());
    }
    void TearDown() override {
        set_resource_base(saved_base_);
        fs::remove_all(base_);
    }
    std::string saved_base_;
    fs::path base_;
};

TEST_F(AudioManagerTest, TheSameTrackIsNotRestarted) {
    AudioManager audio;
    audio.play_music("background_menu");
    ASSERT_TRUE(audio.is_music_playing());
    // The counter is static and shared by every manager, so each test compares against its value
    // just before the call, not against zero.
    const int loads = AudioManager::music_loads();
    audio.play_music("background_menu");
    EXPECT_EQ(AudioManager::music_loads(), loads);
    EXPECT_EQ(audio.current_track, "client/assets/sounds/music/The Fall of Arcana.mp3");
    EXPECT_TRUE(audio.is_playing);
}

TEST_F(AudioManagerTest, MusicStoppedByAnotherManagerStartsAgain) {
    AudioManager shared;
    shared.play_music("background_menu");
    {
        AudioManager game;
        // A second manager stopping the music leaves shared's own is_playing flag set while
        // nothing is heard, and play_music must then load the track again rather than treat it as
        // already playing.
        game.stop_music();
    }
    EXPECT_FALSE(shared.is_music_playing());
    EXPECT_TRUE(shared.is_playing) << "the shared manager never stopped it itself";
    const int loads = AudioManager::music_loads();
    shared.play_music("background_menu");
    EXPECT_EQ(AudioManager::music_loads(), loads + 1);
    EXPECT_TRUE(shared.is_music_playing());
}

TEST_F(AudioManagerTest, AnUnregisteredNameIsPlayedAsAPath) {
    AudioManager audio;
    const std::string path = (fs::path(VALDRENN_FIXTURES) / "audio/tone.mp3").string();
    audio.play_music(path);
    EXPECT_TRUE(audio.is_music_playing());
    EXPECT_EQ(audio.current_track, path);
}

TEST_F(AudioManagerTest, SilentVolumeKeepsPlayingAndAMissingFileIsReported) {
    test::LineCapture capture;
    AudioManager audio;
    audio.play_music("background_menu");
    audio.set_music_volume(0.0);
    EXPECT_TRUE(audio.is_music_playing());
    audio.stop_music();
    // A missing file leaves both flags false and prints exactly one load error.
    audio.play_music("client/assets/sounds/music/missing.mp3");
    EXPECT_FALSE(audio.is_music_playing());
    EXPECT_FALSE(audio.is_playing);
    EXPECT_EQ(capture.count_prefix("[!] Could not load music "), 1u);
}

TEST(AudioPaths, AssetPrefixResolvesUnderTheAssetTree) {
    // Paths with the client/assets prefix map into the asset tree; any other path passes through
    // unchanged.
    EXPECT_EQ(AudioManager::resolve_path("client/assets/sounds/music/a.mp3"), get_asset_path("sounds/music/a.mp3"));
    EXPECT_EQ(AudioManager::resolve_path("/tmp/a.mp3"), "/tmp/a.mp3");
}

}  // namespace
}  // namespace vd
