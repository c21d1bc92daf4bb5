// The bounded soak: valdrenn-loadbot's soak mode runs the server executable as its own process and
// eight bots that log in and out, walk, fight and move, equip, unequip and drop inventory items
// against it. It fails when the server's memory grows over the second half of the run, when the
// server or a bot prints an error line, or when a request goes unanswered. CI runs 32 seconds of
// play; VALDRENN_SOAK_SECONDS asks for longer (valdrenn-loadbot soak --seconds S does the same by hand).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string soak_seconds() {
    const char* asked = std::getenv("VALDRENN_SOAK_SECONDS");
    return asked && *asked ? std::string(asked) : std::string("32");
}

TEST(Soak, ServerMemoryStaysFlatAndNothingPrintsAnError) {
    const std::string exe = std::string(VALDRENN_BUILD_DIR) + "/valdrenn-loadbot";
    ASSERT_TRUE(std::filesystem::exists(exe)) << exe;
    const std::string command = "'" + exe + "' soak --bots 8 --seconds " + soak_seconds() + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    std::array<char, 4096> chunk{};
    while (std::fgets(chunk.data(), chunk.size(), pipe)) {
        output += chunk.data();
        std::fputs(chunk.data(), stdout);  // the figures belong in the test's log
    }
    const int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_NE(output.find("[soak] PASS"), std::string::npos) << output;
    EXPECT_EQ(output.find("[soak] FAIL"), std::string::npos) << output;
}

}  // namespace
