#include "server/core/server_options.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace vd {

namespace {

constexpr const char* USAGE =
    "Usage: valdrenn-server [--host 127.0.0.1] [--port 5000] [--db PATH] [--data DIR] [--maps DIR]\n"
    "                       [--save-interval SECONDS] [--debug-hitbox] [--debug-chat] [--help]\n"
    "  --host ADDRESS        address to listen on (default 127.0.0.1)\n"
    "  --port PORT           TCP port, 0 for any free port (default 5000)\n"
    "  --db PATH             SQLite database file (default valdrenn.db)\n"
    "  --data DIR            folder of the enemy and item catalogues (default: server/data beside the executable)\n"
    "  --maps DIR            folder of the TMX maps (default: client/assets/maps beside the executable)\n"
    "  --save-interval SECS  seconds between saves of the characters in the world (default 30)\n"
    "  --debug-hitbox        send a hitbox report with every attack\n"
    "  --debug-chat          print the text of chat lines in the log (otherwise only ids)\n"
    "  --help                this text";

CommandLineResult fail(const std::string& message) {
    CommandLineResult r;
    r.message = message + "\n" + USAGE;
    r.exit_code = 2;
    return r;
}

}  // namespace

CommandLineResult parse_command_line(int argc, char** argv) {
    ServerOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string text;
        if (arg == "--help" || arg == "-h") {
            CommandLineResult r;
            r.message = USAGE;
            return r;
        } else if (arg == "--debug-hitbox") {
            options.debug_hitbox = true;
        } else if (arg == "--debug-chat") {
            options.debug_chat = true;
        } else if (arg == "--host") {
            if (!value(options.host)) return fail("--host needs an address");
        } else if (arg == "--db") {
            if (!value(options.db_path)) return fail("--db needs a path");
        } else if (arg == "--data") {
            if (!value(options.data_dir)) return fail("--data needs a folder");
        } else if (arg == "--maps") {
            if (!value(options.maps_dir)) return fail("--maps needs a folder");
        } else if (arg == "--port") {
            if (!value(text)) return fail("--port needs a number");
            unsigned port = 0;
            auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
            if (ec != std::errc() || p != text.data() + text.size() || port > 65535)
                return fail("invalid port: " + text);
            options.port = static_cast<unsigned short>(port);
        } else if (arg == "--save-interval") {
            if (!value(text)) return fail("--save-interval needs a number of seconds");
            double secs = 0;
            auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), secs);
            if (ec != std::errc() || p != text.data() + text.size() || !(secs >= 1.0))
                return fail("invalid save interval: " + text);
            options.save_interval = secs;
        } else {
            return fail("unknown option: " + std::string(arg));
        }
    }
    CommandLineResult r;
    r.options = options;
    return r;
}

}  // namespace vd
