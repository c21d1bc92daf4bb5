/*
 * Tests the client configuration files against a scratch resource base. bootstrap_config copies
 * config_default into client/data/config only while no config exists, and load_config reads key =
 * value lines on top of built-in defaults. save_config_file and rewrite_config_text write current
 * values back into the existing text instead of regenerating it. The ConfigFiles fixture swaps the
 * global resource base and the global config() for each test and restores both in TearDown, so
 * settings cannot leak between tests.
 */
#include "core/config.h"
#include "core/map_names.h"
#include "core/resource_path.h"

#include "support/loopback_server.h"
#include "support/text_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace vd {
namespace {
namespace fs = std::filesystem;

using test::read_text;
using test::write_text;

// A scratch resource base for one test; the real one comes back afterwards.
class ConfigFiles : public ::testing::Test {
protected:
    // The folder name holds the process id and the test name, so concurrent runs and different
    // tests get separate folders. remove_all first clears anything an interrupted earlier run left
    // behind.
    void SetUp() override {
        saved_base_ = resource_base();
        base_ = fs::temp_directory_path() / ("vd_config_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(base_);
        fs::create_directories(base_);
        set_resource_base(base_.string());
        // config() returns the global settings by reference, since TearDown assigns through it, so
        // this copy is what TearDown puts back after a test changes values.
        saved_config_ = config();
    }
    void TearDown() override {
        set_resource_base(saved_base_);
        config() = saved_config_;
        fs::remove_all(base_);
    }
    fs::path config_file() const { return base_ / "client/data/config"; }
    fs::path default_file() const { return base_ / "client/data/config_default"; }

    fs::path base_;
    std::string saved_base_;
    Config saved_config_;
};

// The first bootstrap finds no config and copies the default byte for byte. Once a config exists,
// a second bootstrap leaves the user's shorter file untouched.
TEST_F(ConfigFiles, FirstStartCopiesTheDefaultAndLaterStartsLeaveTheFileAlone) {
    write_text(default_file(), "SCREEN_WIDTH = 1280\nSCREEN_HEIGHT = 720\n# remark\n");
    bootstrap_config();
    ASSERT_TRUE(fs::exists(config_file()));
    EXPECT_EQ(read_text(config_file()), read_text(default_file()));
    load_config();
    EXPECT_EQ(config().SCREEN_WIDTH, 1280);
    EXPECT_EQ(config().FPS, 60) << "keys the file lacks keep their defaults";

    write_text(config_file(), "SCREEN_WIDTH = 800\n");
    bootstrap_config();
    EXPECT_EQ(read_text(config_file()), "SCREEN_WIDTH = 800\n");
}

// The scratch base starts empty, so there is neither a config nor a config_default. Every built-in
// default must survive load_config, and the save must fail with exactly one error line.
TEST_F(ConfigFiles, NoFilesMeansDefaultsAndAFailedSave) {
    test::LineCapture capture;
    bootstrap_config();
    EXPECT_FALSE(fs::exists(config_file()));
    load_config();
    EXPECT_EQ(config().SCREEN_WIDTH, 1920);
    EXPECT_EQ(config().SERVER_PORT, 5000);
    EXPECT_DOUBLE_EQ(config().Music_Volume, 0.67);
    EXPECT_FALSE(save_config_file());
    EXPECT_EQ(capture.count_prefix("Error saving config: "), 1u);
}

// Both quote styles are stripped from strings. FPS = fast and Sound_Volume = loud keep their
// defaults, 60 and 0.85, and warn once each; since exactly two warnings are counted, the line
// without an equals sign and the unknown key stay silent.
TEST_F(ConfigFiles, ReaderTakesBothQuotesAndKeepsDefaultsForBadValues) {
    test::LineCapture capture;
    write_text(config_file(),
               "SCREEN_MODE = 'Full Screen'\nFONT_NAME = \"DejaVu Sans\"\nFPS = fast\nSERVER_PORT = 6000\n"
               "Music_Volume = 0.5\nSound_Volume = loud\nnot a setting\nUNKNOWN = 3\n");
    load_config();
    EXPECT_EQ(config().SCREEN_MODE, "Full Screen");
    EXPECT_TRUE(config().full_screen());
    EXPECT_EQ(config().FONT_NAME, "DejaVu Sans");
    EXPECT_EQ(config().FPS, 60);
    EXPECT_EQ(config().SERVER_PORT, 6000);
    EXPECT_DOUBLE_EQ(config().Music_Volume, 0.5);
    EXPECT_DOUBLE_EQ(config().Sound_Volume, 0.85);
    EXPECT_EQ(capture.count_prefix("[Warning] "), 2u);
}

// In the expected text the comment and FPS lines stay as written, and SCREEN_WIDTHX, which only
// begins with the key, becomes SCREEN_WIDTH = 1280 too. The indented SCREEN_HEIGHT line is left
// alone while SCREEN_HEIGHT=1080 is rewritten spaced. Sound_Volume has no line, and none is
// appended.
TEST_F(ConfigFiles, SaveRewritesKnownLinesInPlaceAndKeepsEverythingElse) {
    test::LineCapture capture;
    write_text(config_file(),
               "# my settings\nSCREEN_WIDTH = 1920\nSCREEN_WIDTHX = 5\n  SCREEN_HEIGHT = 1080\nSCREEN_HEIGHT=1080\n"
               "FPS = 30\nSCREEN_MODE = \"Window\"\nMusic_Volume = 0.67\n");
    config().SCREEN_WIDTH = 1280;
    config().SCREEN_HEIGHT = 720;
    config().SCREEN_MODE = "Full Screen";
    // 57 / 100.0 is not exactly 0.57 in binary, yet the file must show 0.57.
    config().Music_Volume = 57 / 100.0;
    config().Sound_Volume = 0.1;
    ASSERT_TRUE(save_config_file());
    EXPECT_EQ(read_text(config_file()),
              "# my settings\nSCREEN_WIDTH = 1280\nSCREEN_WIDTH = 1280\n  SCREEN_HEIGHT = 1080\nSCREEN_HEIGHT = 720\n"
              "FPS = 30\nSCREEN_MODE = \"Full Screen\"\nMusic_Volume = 0.57\n");
    EXPECT_EQ(capture.count("Configuration saved: 1280x720"), 1u);
}

// Volumes are written with the fewest digits that read back to the same double, and whole values
// keep one decimal: 5 percent gives 0.05, 100 gives 1.0.
TEST(ConfigText, VolumesAreWrittenAsShortestDecimals) {
    struct Case {
        int percent;
        const char* line;
    } cases[] = {{57, "Music_Volume = 0.57\n"}, {100, "Music_Volume = 1.0\n"}, {0, "Music_Volume = 0.0\n"},
                 {5, "Music_Volume = 0.05\n"}, {10, "Music_Volume = 0.1\n"}, {67, "Music_Volume = 0.67\n"}};
    for (const auto& c : cases) {
        Config values;
        values.Music_Volume = c.percent / 100.0;
        EXPECT_EQ(rewrite_config_text("Music_Volume = 0.3\n", values), c.line) << c.percent;
    }
}

// The own name's line: rewritten where the file has one, added only when it shows the name.
TEST(ConfigText, TheOwnNameLineIsRewrittenOrAddedOnlyWhenShown) {
    // A file ending without a newline gets one before the appended line. With show 0 and no such
    // line, the text comes back unchanged.
    struct Case {
        const char* file;
        int show;
        const char* written;
    } cases[] = {{"FPS = 60\n", 0, "FPS = 60\n"},
                 {"FPS = 60\n", 1, "FPS = 60\nSHOW_OWN_NAME = 1\n"},
                 {"FPS = 60", 1, "FPS = 60\nSHOW_OWN_NAME = 1\n"},
                 {"SHOW_OWN_NAME = 1\nFPS = 60\n", 0, "SHOW_OWN_NAME = 0\nFPS = 60\n"},
                 {"SHOW_OWN_NAME = 0\n", 1, "SHOW_OWN_NAME = 1\n"}};
    for (const auto& c : cases) {
        Config values;
        values.SHOW_OWN_NAME = c.show;
        EXPECT_EQ(rewrite_config_text(c.file, values), c.written) << c.file << " with " << c.show;
    }
}

TEST(MapNames, FallBackToTheOneMap) {
    EXPECT_EQ(get_map_filename(100001), "sydney_a.tmx");
    EXPECT_EQ(get_map_filename(42), "sydney_a.tmx");
    EXPECT_EQ(get_map_id_from_filename("sydney_a.tmx"), 100001);
    EXPECT_EQ(get_map_id_from_filename("nowhere.tmx"), 100001);
}

TEST(ResourcePaths, AssetPathsAndServerPathConfinement) {
    const std::string saved = resource_base();
    set_resource_base("/opt/game");
    EXPECT_EQ(get_resource_path("client/data/config"), "/opt/game/client/data/config");
    EXPECT_EQ(get_asset_path("images/ui/menu_bg.png"), get_resource_path("client/assets/images/ui/menu_bg.png"));
    // Absolute paths, .. escapes, files beside client/ and the empty string are all refused.
    // client/assets/../data/config is refused as well, so landing inside client/ after normalising
    // is not enough.
    struct Case {
        const char* path;
        bool allowed;
    } icons[] = {{"client/assets/images/items/sword.png", true},
                 {"/etc/passwd", false},
                 {"../secret.png", false},
                 {"client/../../x.png", false},
                 {"client/assets/../data/config", false},
                 {"server.db", false},
                 {"", false}};
    for (const auto& c : icons)
        EXPECT_EQ(confine_to_client(c.path, resource_base()).has_value(), c.allowed) << c.path;
    // With the client folder itself as the base, the accepted result is that base joined with the
    // relative path.
    EXPECT_EQ(confine_to_client("assets/enemies/slime.png", get_resource_path("client")).value_or(""),
              "/opt/game/client/assets/enemies/slime.png");
    set_resource_base(saved);
}

}  // namespace
}  // namespace vd
