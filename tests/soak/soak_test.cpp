// The bounded soak: valdrenn-loadbot's soak mode runs the server executable as its own process and
// eight bots that log in and out, walk, fight and move, equip, unequip and drop inventory items
// against it. It fails when the server's memory grows over the second half of the run, when the
// server or a bot prints an error line, or when a request goes unanswered. CI runs 32 seconds of
// play; VALDRENN_SOAK_SECONDS asks for longer (valdrenn-loadbot soak --seconds S does the same by hand).
// A short play run checks what the load bots that keep the client's parser are told of the players around them.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

namespace {

std::string soak_seconds() {
    const char* asked = std::getenv("VALDRENN_SOAK_SECONDS");
    return asked && *asked ? std::string(asked) : std::string("32");
}

// Runs the load bot with these arguments; its exit status and everything it printed.
std::pair<int, std::string> loadbot(const std::string& arguments) {
    const std::string exe = std::string(VALDRENN_BUILD_DIR) + "/valdrenn-loadbot";
    EXPECT_TRUE(std::filesystem::exists(exe)) << exe;
    const std::string command = "'" + exe + "' " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return {-1, "popen failed"};
    std::string output;
    std::array<char, 4096> chunk{};
    while (std::fgets(chunk.data(), chunk.size(), pipe)) {
        output += chunk.data();
        std::fputs(chunk.data(), stdout);  // the figures belong in the test's log
    }
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(Soak, ServerMemoryStaysFlatAndNothingPrintsAnError) {
    const auto [status, output] = loadbot("soak --bots 8 --seconds " + soak_seconds());
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("[soak] PASS"), std::string::npos) << output;
    EXPECT_EQ(output.find("[soak] FAIL"), std::string::npos) << output;
}

// A short play run, spread over its map and in one place: the bots that keep the client's parser are
// told of each player before its updates, never twice, and end holding exactly the players of their
// area; every update a bot reads is matched to the report it carries.
TEST(Soak, PlayBotsAreShownExactlyThePlayersOfTheirArea) {
    for (const char* spread : {"1", "0"}) {
        const auto [status, output] =
            loadbot(std::string("play --players 24 --seconds 2 --full-every 4 --bots-nice 0 --spread ") + spread);
        EXPECT_EQ(status, 0) << output;
        EXPECT_NE(output.find("[bench] play check full_bots=6 "), std::string::npos) << output;
        EXPECT_NE(output.find(" faults=0 area_mismatches=0"), std::string::npos) << output;
        EXPECT_NE(output.find(" unmatched=0"), std::string::npos) << output;
        EXPECT_NE(output.find(" closed=0"), std::string::npos) << output;
    }
}

}  // namespace
