#pragma once
// The client's command line: what it changes for this run only (nothing of it is saved).
#include <optional>
#include <string>

namespace vd {

struct ClientOptions {
    std::optional<std::string> server_host;  // --server HOST:PORT
    std::optional<int> server_port;
    std::optional<bool> full_screen;         // --fullscreen (true) or --windowed (false)
};

// Returns nothing and fills `message` (help, version, or the error and the help) when the program
// should stop; `exit_code` is 0 for --help and --version, 2 for errors.
struct ClientCommandLine {
    std::optional<ClientOptions> options;
    std::string message;
    int exit_code = 0;
};
ClientCommandLine parse_client_command_line(int argc, const char* const* argv);

// The command line's choices over the configuration file's, in memory only: the settings screen
// saves only what the player changes there, so neither the server's address nor a screen mode of
// this run reaches the file.
void apply_client_options(const ClientOptions& options);

// "HOST:PORT", "[IPv6]:PORT": the host and a port from 1 to 65535; nothing when malformed.
struct ServerAddress {
    std::string host;
    int port = 0;
};
std::optional<ServerAddress> parse_server_address(const std::string& text);

}  // namespace vd
