// valdrenn-server: the reference game server.
#include "common/print_line.h"
#include "server/core/game_server.h"

#include <exception>
#include <string>

int main(int argc, char** argv) {
    auto parsed = vd::parse_command_line(argc, argv);
    if (!parsed.options) {
        vd::print_line(parsed.message);
        return parsed.exit_code;
    }
    vd::ServerOptions options = *parsed.options;
    options.handle_signals = true;
    try {
        vd::GameServer server(options);
        server.start();
        server.wait();
        server.stop();
    } catch (const std::exception& e) {
        vd::print_line(std::string("[Server] Cannot start: ") + e.what());
        return 1;
    }
    return 0;
}
