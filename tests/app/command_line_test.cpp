/*
 * Tests the client's command-line parser. It covers options that set only what they name, the
 * help, version and error exits with the texts their messages must hold, and the HOST:PORT
 * grammar, including bracketed IPv6 hosts and ports from 1 to 65535.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vd {
namespace {

// Puts a program name in front as argv[0], so each case lists only its arguments.
ClientCommandLine parse(std::vector<const char*> args) {
    args.insert(args.begin(), "valdrenn");
    return parse_client_command_line(static_cast<int>(args.size()), args.data());
}

TEST(ClientCommandLine, OptionsChangeOnlyWhatTheyName) {
    // With no arguments every option stays unset, not false: a value is present only when an
    // argument named it.
    const ClientCommandLine none = parse({});
    ASSERT_TRUE(none.options);
    EXPECT_FALSE(none.options->server_host);
    EXPECT_FALSE(none.options->server_port);
    EXPECT_FALSE(none.options->full_screen);

    const ClientCommandLine all = parse({"--server", "game.example.org:6001", "--fullscreen"});
    ASSERT_TRUE(all.options);
    EXPECT_EQ(all.options->server_host.value_or(""), "game.example.org");
    EXPECT_EQ(all.options->server_port.value_or(0), 6001);
    EXPECT_EQ(all.options->full_screen, std::optional<bool>(true));

    // The --server=VALUE form is accepted as well as a separate argument, and the brackets around
    // an IPv6 host are stripped.
    const ClientCommandLine windowed = parse({"--windowed", "--server=[::1]:5000"});
    ASSERT_TRUE(windowed.options);
    EXPECT_EQ(windowed.options->full_screen, std::optional<bool>(false));
    EXPECT_EQ(windowed.options->server_host.value_or(""), "::1");
}

TEST(ClientCommandLine, HelpVersionAndErrors) {
    struct Case {
        std::vector<const char*> args;
        int exit_code;
        std::vector<const char*> says;  // texts the message holds
    } cases[] = {
        {{"--help"}, 0, {"Usage: valdrenn", "--server", "--windowed", "--fullscreen", "--version", "~/.config/valdrenn",
                         "SDL_VIDEODRIVER", "Could not open the display"}},
        {{"-h"}, 0, {"Usage: valdrenn"}},
        {{"--version"}, 0, {"valdrenn 1."}},
        {{"--frobnicate"}, 2, {"--frobnicate", "Usage: valdrenn"}},
        {{"stray"}, 2, {"stray", "Usage: valdrenn"}},
        {{"--server"}, 2, {"--server", "Usage: valdrenn"}},
        {{"--server", "localhost"}, 2, {"HOST:PORT", "Usage: valdrenn"}},
        {{"--windowed", "--fullscreen"}, 2, {"excludes", "Usage: valdrenn"}},
    };
    // No case yields options. Help and version exit with 0, misuse exits with 2, and the message
    // must contain each listed text. This includes --windowed together with --fullscreen, which is
    // refused rather than letting one of them win.
    for (const Case& c : cases) {
        const std::string label = c.args.front();
        const ClientCommandLine r = parse(c.args);
        EXPECT_FALSE(r.options) << label;
        EXPECT_EQ(r.exit_code, c.exit_code) << label;
        for (const char* text : c.says) EXPECT_NE(r.message.find(text), std::string::npos) << label << " lacks " << text;
    }
}

TEST(ClientCommandLine, ServerAddresses) {
    struct Case {
        const char* text;
        const char* host;  // null: refused
        int port;
    } cases[] = {
        {"127.0.0.1:5000", "127.0.0.1", 5000},
        {"game.example.org:1", "game.example.org", 1},
        {"[2001:db8::1]:65535", "2001:db8::1", 65535},
        {"localhost", nullptr, 0},
        {":5000", nullptr, 0},
        {"host:", nullptr, 0},
        {"host:0", nullptr, 0},
        {"host:65536", nullptr, 0},
        {"host:50x", nullptr, 0},
        {"host:-1", nullptr, 0},
        {"2001:db8::1:5000", nullptr, 0},
        {"[]:5000", nullptr, 0},
        {"a b:5000", nullptr, 0},
    };
    // Refused forms include a missing host or port, a port of 0 or above 65535, a sign or a letter
    // in the port, a space in the host, empty brackets, and an IPv6 address without brackets.
    for (const Case& c : cases) {
        const auto address = parse_server_address(c.text);
        ASSERT_EQ(address.has_value(), c.host != nullptr) << c.text;
        if (!address) continue;
        EXPECT_EQ(address->host, c.host) << c.text;
        EXPECT_EQ(address->port, c.port) << c.text;
    }
    // Only the host's length differs from a valid address, so this case reaches the parser's
    // length limit alone.
    EXPECT_FALSE(parse_server_address(std::string(300, 'a') + ":5000")) << "longer than any host name";
}

}  // namespace
}  // namespace vd
