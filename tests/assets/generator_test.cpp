// The generator writes the same bytes on every run, and the fonts it installs load.
#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "asset_tree.h"

namespace fs = std::filesystem;

namespace {

std::vector<char> read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // Reads the file as raw bytes; a file that cannot be opened gives an empty vector.
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every entry below root, relative, sorted; symlinks as themselves.
std::vector<std::string> listing(const fs::path& root) {
    std::vector<std::string> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        out.push_back(fs::relative(it->path(), root).string());
        // A symlink is listed but not entered, so a linked folder counts as one entry and the
        // trees are compared by their links rather than by what the links reach.
        if (it->is_symlink()) {
            it.disable_recursion_pending();
        }
    }
    // Sorting removes any dependence on the order the directory iterator happens to return.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// A second run of the generator into a fresh folder gives exactly the tree the build wrote.
TEST(Generator, TwoRunsGiveIdenticalFiles) {
    // The process id keeps parallel test runs apart; removing the folder first gives the generator
    // an empty target.
    const fs::path fresh = fs::temp_directory_path() / ("valdrenn_assets_" + std::to_string(::getpid()));
    fs::remove_all(fresh);
    const fs::path generator = fs::path(VALDRENN_BUILD_DIR) / "valdrenn-assetgen";
    ASSERT_TRUE(fs::exists(generator));
    const std::string cmd = "\"" + generator.string() + "\" \"" + fresh.string() + "\" > /dev/null";
    // Paths are quoted for the shell and stdout is dropped; only the exit status is checked.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const fs::path built = vd::test::asset_root();
    const auto a = listing(built);
    const auto b = listing(fresh);
    EXPECT_EQ(a, b);
    int compared = 0;
    for (const std::string& rel : a) {
        const fs::path pa = built / rel;
        const fs::path pb = fresh / rel;
        // Links are tested first because is_regular_file follows them, so a link to a file would
        // otherwise be compared by content.
        if (fs::is_symlink(pa)) {
            ASSERT_TRUE(fs::is_symlink(pb)) << rel;
            EXPECT_EQ(fs::read_symlink(pa), fs::read_symlink(pb)) << rel;
        } else if (fs::is_regular_file(pa)) {
            ASSERT_TRUE(fs::is_regular_file(pb)) << rel;
            EXPECT_TRUE(read_all(pa) == read_all(pb)) << rel << " differs between runs";
            ++compared;
        }
    }
    // Only regular files count, so a tree made mostly of links, or an empty one, falls below this
    // floor.
    EXPECT_GT(compared, 200);
    fs::remove_all(fresh);
}

// The generator never wipes a folder that it did not write.
TEST(Generator, RefusesToClearAForeignFolder) {
    const fs::path foreign = fs::temp_directory_path() / ("valdrenn_foreign_" + std::to_string(::getpid()));
    fs::create_directories(foreign);
    std::ofstream(foreign / "keep.txt") << "mine";
    const fs::path generator = fs::path(VALDRENN_BUILD_DIR) / "valdrenn-assetgen";
    const std::string cmd = "\"" + generator.string() + "\" \"" + foreign.string() + "\" > /dev/null 2>&1";
    // keep.txt was not written by the generator, so the generator must exit non-zero and leave the
    // file in place.
    EXPECT_NE(std::system(cmd.c_str()), 0);
    EXPECT_TRUE(fs::exists(foreign / "keep.txt"));
    fs::remove_all(foreign);
}

TEST(Generator, InstalledFontsLoadAndRender) {
    ASSERT_EQ(TTF_Init(), 0);
    // Each font must open at 28 points, measure the sample wider than 100 pixels, and have a
    // licence text beside it over 100 bytes.
    for (const std::string name : {"cinzel.decorative-black.ttf", "UncialAntiqua-Regular.ttf", "FreeSansBold.ttf"}) {
        const fs::path path = vd::test::asset_root() / "fonts" / name;
        TTF_Font* font = TTF_OpenFont(path.string().c_str(), 28);
        ASSERT_NE(font, nullptr) << name << ": " << TTF_GetError();
        int w = 0;
        int h = 0;
        EXPECT_EQ(TTF_SizeUTF8(font, "Apply Changes", &w, &h), 0);
        EXPECT_GT(w, 100) << name;
        TTF_CloseFont(font);
        EXPECT_GT(fs::file_size(vd::test::asset_root() / "fonts" / (name + ".LICENSE.txt")), 100u);
    }
    TTF_Quit();
}
