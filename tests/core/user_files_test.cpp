/*
 * Tests where per-user files go and how folders are judged writable. choose_user_files_dir and
 * user_file_path pick client/data inside build and portable copies, and a folder in the config
 * home for read-only or installed copies. xdg_config_home and xdg_data_home apply the XDG
 * environment rules. The UserFiles fixture points XDG_CONFIG_HOME into a scratch folder and
 * restores it, the resource base and config() afterwards, while make_read_only and make_writable
 * toggle write bits on whole trees.
 */
#include "common/user_folders.h"
#include "core/config.h"
#include "core/resource_path.h"
#include "core/user_files.h"
#include "ui/login.h"

#include "support/loopback_server.h"
#include "support/text_files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace vd {
namespace {
namespace fs = std::filesystem;

using test::read_text;
using test::write_text;

// Folders are made read-only for every user, root included (the rule looks at the permission bits).
void make_read_only(const fs::path& root) {
    for (const auto& entry : fs::recursive_directory_iterator(root))
        fs::permissions(entry.path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    fs::permissions(root, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

// The error_code overloads keep this from throwing when root does not exist yet, as in the first
// SetUp. Write bits must return before remove_all, because deleting entries needs write permission
// on their folder.
void make_writable(const fs::path& root) {
    std::error_code ec;
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
    for (const auto& entry : fs::recursive_directory_iterator(root, ec))
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
}

// A scratch folder, with the resource base, the configuration and XDG_CONFIG_HOME restored afterwards.
class UserFiles : public ::testing::Test {
protected:
    void SetUp() override {
        saved_base_ = resource_base();
        saved_config_ = config();
        // An optional lets TearDown tell an unset variable, which it unsets again, from a set one.
        if (const char* xdg = std::getenv("XDG_CONFIG_HOME")) saved_xdg_ = xdg;
        root_ = fs::temp_directory_path() / ("vd_user_files_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A crashed earlier run may have left read-only folders here, so they are unlocked before
        // remove_all.
        make_writable(root_);
        fs::remove_all(root_);
        // Pointing XDG_CONFIG_HOME inside the scratch folder keeps the tests away from the real
        // user's configuration.
        fs::create_directories(root_ / "config-home");
        ::setenv("XDG_CONFIG_HOME", (root_ / "config-home").c_str(), 1);
    }
    void TearDown() override {
        set_resource_base(saved_base_);
        set_user_files_dir("");
        config() = saved_config_;
        if (saved_xdg_) ::setenv("XDG_CONFIG_HOME", saved_xdg_->c_str(), 1);
        else ::unsetenv("XDG_CONFIG_HOME");
        make_writable(root_);
        fs::remove_all(root_);
    }
    fs::path config_home() const { return root_ / "config-home"; }

    fs::path root_;
    std::string saved_base_;
    Config saved_config_;
    std::optional<std::string> saved_xdg_;
};

// The usr/share case is writable yet expected in the config home, so writability alone does not
// decide. The portable case shows that a writable copy still uses client/data before that folder
// exists.
TEST_F(UserFiles, WritableCopiesKeepTheirFilesInClientDataOthersInTheConfigHome) {
    struct Case {
        const char* name;
        const char* base;     // below the scratch folder
        bool has_client_data;
        bool read_only;
        bool in_client_data;  // else in <config home>/valdrenn
    } cases[] = {
        {"build tree", "build", true, false, true},
        {"portable copy without client/data yet", "portable", false, false, true},
        {"read-only copy", "readonly", true, true, false},
        {"read-only copy without client/data", "readonly-bare", false, true, false},
        {"installed copy, writable by this user", "usr/share/valdrenn", true, false, false},
        {"installed copy", "opt/share/valdrenn", true, true, false},
    };
    for (const Case& c : cases) {
        const fs::path base = root_ / c.base;
        // Each case gets its own base below root_. Read-only cases are locked only after their
        // folders exist, since nothing could be created inside them afterwards.
        fs::create_directories(c.has_client_data ? base / "client/data" : base);
        if (c.read_only) make_read_only(base);
        const fs::path expected = c.in_client_data ? base / "client/data" : config_home() / "valdrenn";
        EXPECT_EQ(choose_user_files_dir(base.string(), config_home().string()), expected.string()) << c.name;
        // user_file_path must follow the resource base set just now and agree with the direct
        // choice for that base.
        set_resource_base(base.string());
        EXPECT_EQ(user_file_path("config"), (expected / "config").string()) << c.name;
    }
}

// An absolute value serves both homes as is. Unset, empty and relative values all fall back to
// .config and .local/share under the home folder.
TEST(UserFolders, XdgHomesFollowTheEnvironmentRules) {
    struct Case {
        const char* value;
        const char* home;
        const char* config;
        const char* data;
    } cases[] = {
        {"/srv/cfg", "/home/ada", "/srv/cfg", "/srv/cfg"},
        {nullptr, "/home/ada", "/home/ada/.config", "/home/ada/.local/share"},
        {"", "/home/ada", "/home/ada/.config", "/home/ada/.local/share"},
        {"relative/cfg", "/home/ada", "/home/ada/.config", "/home/ada/.local/share"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(xdg_config_home(c.value, c.home), c.config) << (c.value ? c.value : "(unset)");
        EXPECT_EQ(xdg_data_home(c.value, c.home), c.data) << (c.value ? c.value : "(unset)");
    }
    // Without a usable HOME the password file's home folder is taken: still an absolute path.
    EXPECT_EQ(xdg_config_home(nullptr, "relative-home").front(), '/');
}

// An installed, read-only copy: the configuration is made in the config home from config_default,
// saves and the saved user name go there, and nothing is written into the copy.
TEST_F(UserFiles, AnInstalledCopySavesSettingsAndUserNameInTheConfigHome) {
    // The copy is locked from usr downwards, so bootstrap, save and save_username succeed only by
    // writing into the config home. The name's surrounding spaces are trimmed before storing, and
    // the last checks confirm the copy gained no files.
    test::LineCapture capture;
    const fs::path base = root_ / "usr/share/valdrenn";
    write_text(base / "client/data/config_default", "SCREEN_WIDTH = 1280\nSCREEN_HEIGHT = 720\nMusic_Volume = 0.67\n");
    make_read_only(root_ / "usr");
    set_resource_base(base.string());
    const fs::path mine = config_home() / "valdrenn";

    bootstrap_config();
    load_config();
    EXPECT_EQ(read_text(mine / "config"), read_text(base / "client/data/config_default"));
    EXPECT_EQ(config().SCREEN_WIDTH, 1280);
    config().Music_Volume = 0.25;
    ASSERT_TRUE(save_config_file());
    EXPECT_NE(read_text(mine / "config").find("Music_Volume = 0.25\n"), std::string::npos);
    Login::save_username("  hero01 ");
    EXPECT_EQ(read_text(mine / "saved_username.txt"), "hero01");
    EXPECT_EQ(Login::read_saved_username(), "hero01");
    EXPECT_EQ(capture.count_prefix("Failed to save username"), 0u);

    EXPECT_FALSE(fs::exists(base / "client/data/config"));
    EXPECT_FALSE(fs::exists(base / "client/data/saved_username.txt"));
}

// The folder is named by process id only. Write bits come back before the file is written and the
// folder deleted.
TEST(UserFolders, ReadOnlyMeansReadOnlyForRootToo) {
    const fs::path dir = fs::temp_directory_path() / ("vd_writable_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "sub");
    EXPECT_TRUE(folder_writable((dir / "sub").string()));
    EXPECT_TRUE(folder_writable((dir / "sub/not/yet").string())) << "judged by the nearest folder that exists";
    fs::permissions(dir / "sub", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_FALSE(folder_writable((dir / "sub").string()));
    EXPECT_FALSE(folder_writable((dir / "sub/not/yet").string()));
    fs::permissions(dir / "sub", fs::perms::owner_all, fs::perm_options::add);
    write_text(dir / "file", "x");
    EXPECT_FALSE(folder_writable((dir / "file").string())) << "a file is no folder";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace vd
