// Every file the client names under client/assets exists, under both letter cases the client uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "asset_tree.h"
#include "gfx/image.h"

namespace fs = std::filesystem;
using vd::test::asset_root;

namespace {

// Each gender's body, head and default clothing folders must hold every sheet in SHEETS.
const std::vector<std::string> GENDERS = {"Male", "Female"};
// In these names the combat sheets have "Halfslash" and "Idle" capitalised, unlike HAIR_SHEETS.
const std::vector<std::string> SHEETS = {"Walk.png", "Idle.png", "Jump.png", "Combat 1h - Halfslash.png",
                                         "Combat 1h - Idle.png"};
// Default hair sheets are looked up with the action word's first letter in upper case, the rest lower case.
const std::vector<std::string> HAIR_SHEETS = {"Walk.png", "Idle.png", "Jump.png", "Combat 1h - halfslash.png",
                                              "Combat 1h - idle.png"};
// Folder names of the hair colour variants: the first three in lower case, the combat ones
// capitalised as in SHEETS.
const std::vector<std::string> HAIR_ACTIONS = {"walk", "idle", "jump", "Combat 1h - Halfslash", "Combat 1h - Idle"};

// Paths are relative to the asset root, and a failure message names the path.
void expect_file(const std::string& rel) {
    EXPECT_TRUE(fs::is_regular_file(asset_root() / rel)) << rel;
}

// Sub-folders are sorted because directory order is unspecified, which keeps failures in a fixed
// order. A missing folder yields an empty list, which the callers' size checks then catch.
std::vector<std::string> folders_in(const std::string& rel) {
    std::vector<std::string> names;
    if (!fs::is_directory(asset_root() / rel)) {
        return names;
    }
    for (const auto& e : fs::directory_iterator(asset_root() / rel)) {
        if (e.is_directory()) {
            names.push_back(e.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(AssetPaths, InterfacePicturesAndMasksUnderBothLetterCases) {
    // Each picture is checked under both spellings of the interface folder.
    for (const std::string dir : {"images/ui/", "images/UI/"}) {
        for (const std::string name :
             {"menu_bg.png", "settings_bg.png", "character_creation_bg.png", "character_stats_dark_bg.png",
              "login_window.png", "login_window_mask.png", "signup_window.png", "signup_window_mask.png",
              "character_selection.png", "character_selection_mask.png", "inventory.png", "inventory_mask.png"}) {
            expect_file(dir + name);
        }
    }
}

TEST(AssetPaths, PlayerSheetsForEveryGenderAndState) {
    // On a case-sensitive file system each spelling of the root must resolve on its own, so both
    // are checked.
    for (const std::string root : {"images/characters/", "images/Characters/"}) {
        for (const std::string& g : GENDERS) {
            for (const std::string& sheet : SHEETS) {
                expect_file(root + "Body/" + g + "/" + sheet);
                expect_file(root + "Head/" + g + "/" + sheet);
                expect_file(root + "Clothing/" + g + "/Torso/Shirt 04 - T-shirt/" + sheet);
                expect_file(root + "Clothing/" + g + "/Legs/Pants 03 - Pants/" + sheet);
                expect_file(root + "Clothing/" + g + "/Feet/Shoes 01 - Shoes/" + sheet);
            }
        }
        // Only the two combat sheets of the sword prop are checked.
        expect_file(root + "Props/Sword 01/Combat 1h - Idle.png");
        expect_file(root + "Props/Sword 01/Combat 1h - Halfslash.png");
    }
}

TEST(AssetPaths, HairStylesWithDefaultSheetsAndColourVariants) {
    // Styles are listed from the capitalised folder but their sheets are checked under the
    // lower-case one, so both spellings are exercised.
    const std::vector<std::string> styles = folders_in("images/Characters/Hair");
    ASSERT_GE(styles.size(), 6u);
    EXPECT_NE(std::find(styles.begin(), styles.end(), "Medium 01 - Page"), styles.end());
    int styles_with_variants = 0;
    for (const std::string& style : styles) {
        for (const std::string& sheet : HAIR_SHEETS) {
            expect_file("images/characters/Hair/" + style + "/" + sheet);
        }
        // A style with colour variants has each of them for every action.
        const std::string walk_dir = "images/characters/Hair/" + style + "/walk";
        // A style with no walk folder has no colour variants and needs only its default sheets.
        if (!fs::is_directory(asset_root() / walk_dir)) {
            continue;
        }
        ++styles_with_variants;
        std::vector<std::string> colours;
        // The colour file names found under walk become the list that every other action folder of
        // the style must also hold.
        for (const auto& e : fs::directory_iterator(asset_root() / walk_dir)) {
            colours.push_back(e.path().filename().string());
        }
        EXPECT_GE(colours.size(), 2u) << style;
        for (const std::string& action : HAIR_ACTIONS) {
            for (const std::string& colour : colours) {
                expect_file("images/characters/Hair/" + style + "/" + action + "/" + colour);
            }
        }
    }
    // At least two styles must have variants, so the variant checks above cannot be skipped for
    // every style.
    EXPECT_GE(styles_with_variants, 2);
}

TEST(AssetPaths, PreviewFoldersHoldAnIdleSheet) {
    for (const std::string& g : GENDERS) {
        // Each clothing part needs at least two folders, each with an Idle sheet. The equipment
        // kinds below are checked the same way.
        for (const std::string part : {"Torso", "Legs", "Feet"}) {
            const auto names = folders_in("images/Characters/Clothing/" + g + "/" + part);
            EXPECT_GE(names.size(), 2u) << g << " " << part;
            for (const std::string& n : names) {
                expect_file("images/Characters/Clothing/" + g + "/" + part + "/" + n + "/Idle.png");
            }
        }
    }
    for (const std::string kind : {"Helm", "Accessory", "Weapon"}) {
        const auto names = folders_in("images/Characters/Equipment/" + kind);
        EXPECT_GE(names.size(), 2u) << kind;
        for (const std::string& n : names) {
            expect_file("images/Characters/Equipment/" + kind + "/" + n + "/Idle.png");
        }
    }
}

TEST(AssetPaths, MapTilesetsBackdropFontsAndMusic) {
    // The map and its tileset image, each font with its licence text beside it, and the menu
    // music.
    expect_file("maps/sydney_a.tmx");
    expect_file("maps/sydney_a/sydney_a.png");
    for (const std::string font : {"cinzel.decorative-black.ttf", "UncialAntiqua-Regular.ttf", "FreeSansBold.ttf"}) {
        expect_file("fonts/" + font);
        expect_file("fonts/" + font + ".LICENSE.txt");
    }
    expect_file("sounds/music/The Fall of Arcana.mp3");
}

// The manifest the server reads its sprite paths and icon names from must match the generated files.
TEST(AssetPaths, ManifestEntriesExistWithTheirFrameSizes) {
    // The manifest is read from the source tree, not from the asset tree.
    std::ifstream in(vd::test::source_root() / "tools/assetgen/MANIFEST.md");
    ASSERT_TRUE(in) << "MANIFEST.md not found";
    // Strip rows hold a name, idle or walk, a sheet path under assets/images/enemies, a frame
    // count and the frame size as W x H. Captures 3 to 6 are the path, the frame count, the width
    // and the height.
    const std::regex strip_row(R"(\|\s*([^|]+?)\s*\|\s*(idle|walk)\s*\|\s*(assets/images/enemies/\S+\.png)\s*\|\s*(\d+)\s*\|\s*(\d+) x (\d+)\s*\|)");
    // Icon rows must match the whole line: a word, an optional word, and a comma-separated list of
    // lower-case names. Rows whose first cell is "item" are skipped.
    const std::regex icon_row(R"(^\|\s*(\w+)\s*\|\s*(\w*)\s*\|\s*([a-z_, ]+)\s*\|\s*$)");
    int strips = 0;
    int icons = 0;
    std::string line;
    while (std::getline(in, line)) {
        std::smatch m;
        if (std::regex_search(line, m, strip_row)) {
            ++strips;
            // Relative to client/: the asset root's parent.
            const fs::path full = asset_root().parent_path() / m[3].str();
            ASSERT_TRUE(fs::is_regular_file(full)) << m[3];
            const auto sheet = vd::load_image(full.string());
            ASSERT_TRUE(sheet) << m[3];
            // A strip is one row of equal frames, so its width is the frame count times the frame
            // width: 4 frames of 48 x 48 need a 192 x 48 sheet.
            const int frames = std::stoi(m[4]);
            EXPECT_EQ(sheet->w, frames * std::stoi(m[5])) << m[3];
            EXPECT_EQ(sheet->h, std::stoi(m[6])) << m[3];
        } else if (std::regex_match(line, m, icon_row) && m[1] != "item") {
            std::stringstream names(m[3].str());
            std::string name;
            while (std::getline(names, name, ',')) {
                // Trims the spaces on both sides of each name, so "a, b" gives "a" and "b".
                name.erase(0, name.find_first_not_of(' '));
                name.erase(name.find_last_not_of(' ') + 1);
                ++icons;
                // Each named icon must load from the items folder and be 64 by 64.
                const auto icon = vd::test::load_asset("images/items/" + name + ".png");
                ASSERT_TRUE(icon) << name;
                EXPECT_EQ(icon->w, 64) << name;
                EXPECT_EQ(icon->h, 64) << name;
            }
        }
    }
    EXPECT_GE(strips, 8);  // idle and walk of at least four kinds
    // A floor on the icon count makes a pattern that stops matching fail here instead of passing
    // with nothing checked.
    EXPECT_GE(icons, 20);
}
