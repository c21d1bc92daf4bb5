/*
 * Reads the client's command line with CLI11 and turns it into ClientOptions. Help, version and
 * parse errors come back as a message and exit code, with no options. `--server` is split by
 * parse_server_address, which also validates it during parsing. apply_client_options later lays
 * the chosen values over the in-memory configuration.
 */
#include "app/command_line.h"

#include "common/cli_outcome.h"
#include "common/version.h"
#include "core/config.h"

#include <CLI/CLI.hpp>

#include <charconv>

namespace vd {

namespace {

constexpr size_t MAX_HOST_LENGTH = 253;  // the longest DNS name

}  // namespace

std::optional<ServerAddress> parse_server_address(const std::string& text) {
    // Splitting at the last colon keeps an IPv6 host whole: "[::1]:4000" gives "[::1]" and "4000".
    // A colon at 0 means an empty host, as in ":4000".
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return std::nullopt;
    std::string host = text.substr(0, colon);
    if (host.front() == '[') {
        // "[]" has size 2 and is rejected, so a bracketed host keeps at least one character.
        if (host.size() < 3 || host.back() != ']') return std::nullopt;
        host = host.substr(1, host.size() - 2);
    } else if (host.find(':') != std::string::npos) {
        return std::nullopt;  // an IPv6 address needs its brackets
    }
    // The length limit is checked after the brackets are stripped.
    if (host.size() > MAX_HOST_LENGTH || host.find_first_of(" \t\r\n[]/") != std::string::npos) return std::nullopt;
    const char* first = text.data() + colon + 1;
    const char* last = text.data() + text.size();
    int port = 0;
    auto [end, ec] = std::from_chars(first, last, port);
    // The whole rest must be the number: "4000x" fails on end != last, "" on first == last, and
    // "0" or "70000" on the range check.
    if (ec != std::errc() || end != last || first == last || port < 1 || port > 65535) return std::nullopt;
    return ServerAddress{host, port};
}

ClientCommandLine parse_client_command_line(int argc, const char* const* argv) {
    std::string server;
    bool windowed = false, full_screen = false;
    CLI::App app{"Valdrenn, a 2D side-view online action RPG: the desktop client.", "valdrenn"};
    app.set_version_flag("--version", std::string("valdrenn ") + valdrenn_version(), "Print the version and exit");
    app.set_help_flag("-h,--help", "Print this help and exit");
    app.failure_message(CLI::FailureMessage::help);
    app.add_option("--server", server,
                   "Game server to connect to, for this run only [default: SERVER_IP and SERVER_PORT of the "
                   "configuration]")
        ->type_name("HOST:PORT")
        ->check([](const std::string& value) {
            // CLI11 treats an empty string as success and any other string as the error shown.
            return parse_server_address(value) ? std::string() : "expected HOST:PORT with a port from 1 to 65535";
        });
    CLI::Option* window_flag = app.add_flag("--windowed", windowed, "Open a window, for this run only");
    // With excludes, giving both flags is a parse error rather than a last-one-wins choice.
    app.add_flag("--fullscreen", full_screen, "Fill the screen, for this run only")->excludes(window_flag);
    app.footer(
        "The configuration and the saved user name live in client/data of the game's folder when it is "
        "writable, otherwise in $XDG_CONFIG_HOME/valdrenn (~/.config/valdrenn); the client prints the "
        "folder it uses at start-up. SIGTERM and SIGINT end the client from any screen.");

    ClientCommandLine result;
    // On a stop, the message and code are passed on and `options` stays empty, which main reads as
    // "print and exit".
    if (std::optional<CliOutcome> stop = parse_or_stop<CLI::ParseError>(app, argc, argv)) {
        result.message = std::move(stop->message);
        result.exit_code = stop->exit_code;
        return result;
    }
    ClientOptions options;
    // Without --server the string is empty and has no colon, so nothing is set and the
    // configuration's address stays.
    if (auto address = parse_server_address(server)) {
        options.server_host = address->host;
        options.server_port = address->port;
    }
    // full_screen is set only when one of the flags was given; --windowed alone stores false.
    if (windowed || full_screen) options.full_screen = full_screen;
    result.options = options;
    return result;
}

// Only the fields that were set override the configuration, and only in memory.
void apply_client_options(const ClientOptions& options) {
    if (options.server_host) config().SERVER_IP = *options.server_host;
    if (options.server_port) config().SERVER_PORT = *options.server_port;
    if (options.full_screen) config().SCREEN_MODE = *options.full_screen ? "Full Screen" : "Window";
}

}  // namespace vd
