#include "server/core/server_options.h"

#include "common/cli_outcome.h"
#include "common/version.h"
#include "server/core/server_paths.h"

#include <CLI/CLI.hpp>

namespace vd {

CommandLineResult parse_command_line(int argc, char** argv) {
    ServerOptions options;
    std::string db_path;
    CLI::App app{"The reference game server of Valdrenn, a 2D side-view online action RPG.", "valdrenn-server"};
    app.set_version_flag("--version", std::string("valdrenn-server ") + valdrenn_version(), "Print the version and exit");
    app.set_help_flag("-h,--help", "Print this help and exit");
    app.failure_message(CLI::FailureMessage::help);
    app.add_option("--host", options.host, "Address to listen on")->type_name("ADDRESS")->capture_default_str();
    app.add_option("--port", options.port, "TCP port, 0 for any free port")->type_name("PORT")->capture_default_str()
        ->check(CLI::Range(0, 65535));
    app.add_option("--db", db_path,
                   "A SQLite database file, or a PostgreSQL database as a URI "
                   "(postgresql://USER[:PASSWORD]@HOST[:PORT]/DATABASE), which several servers may share, each "
                   "a layer of the world [default: valdrenn.db in the working folder, or "
                   "$XDG_DATA_HOME/valdrenn/valdrenn.db (~/.local/share/valdrenn) when that folder is not writable]")
        ->type_name("PATH|URI");
    app.add_option("--data", options.data_dir,
                   "Folder of the enemy and item catalogues [default: server/data beside the executable, or "
                   "<prefix>/share/valdrenn/server/data when installed]")
        ->type_name("DIR");
    app.add_option("--maps", options.maps_dir,
                   "Folder of the TMX maps [default: client/assets/maps of the client tree beside the executable, "
                   "or <prefix>/share/valdrenn/client/assets/maps when installed]")
        ->type_name("DIR");
    app.add_option("--save-interval", options.save_interval, "Seconds between saves of the characters in the world")
        ->type_name("SECONDS")->capture_default_str()->check(CLI::Range(1.0, 86400.0));
    app.add_option("--write-backlog", options.write_backlog,
                   "Writes of play queued for the database beyond which requests that write (trades, bag changes, "
                   "potions) are refused until it catches up")
        ->type_name("N")->capture_default_str()->check(CLI::Range(1, 1000000));
    app.add_option("--login-timeout", options.login_timeout,
                   "Seconds a new connection has to log in before it is closed (0: no limit)")
        ->type_name("SECONDS")->capture_default_str()->check(CLI::Range(0.0, 86400.0));
    app.add_option("--max-unauthenticated-per-address", options.max_unauthenticated_per_address,
                   "Connections from one address that may wait for their login at once (logged-in ones do not count)")
        ->type_name("N")->capture_default_str()->check(CLI::Range(1, 1000000));
    app.add_option("--max-connections", options.max_connections,
                   "Connections open at once, logged in or not (lowered to what the open-file limit allows)")
        ->type_name("N")->capture_default_str()->check(CLI::Range(1, 1000000));
    app.add_flag("--debug-hitbox", options.debug_hitbox, "Send a hitbox report with every attack");
    app.add_flag("--debug-chat", options.debug_chat, "Print the text of chat lines in the log (otherwise only ids)");

    CommandLineResult result;
    if (std::optional<CliOutcome> stop = parse_or_stop<CLI::ParseError>(app, argc, argv)) {
        result.message = std::move(stop->message);
        result.exit_code = stop->exit_code;
        return result;
    }
    options.db_path = db_path.empty() ? default_db_path() : db_path;
    result.options = options;
    return result;
}

}  // namespace vd
