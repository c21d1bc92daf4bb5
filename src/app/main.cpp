/*
 * Entry point: prints help, version or a parse error with its exit code, or else blocks the ending
 * signals and runs the client.
 */
#include "app/app.h"
#include "app/command_line.h"
#include "app/signal_watcher.h"

#include <cstdio>

int main(int argc, char** argv) {
    const vd::ClientCommandLine parsed = vd::parse_client_command_line(argc, argv);
    if (!parsed.options) {
        std::fprintf(parsed.exit_code == 0 ? stdout : stderr, "%s\n", parsed.message.c_str());
        return parsed.exit_code;
    }
    vd::SignalWatcher signals;  // first: every later thread inherits the blocked signals
    return vd::run_app(*parsed.options);
}
