#pragma once
// Runs a command-line parser and turns its early end (help, version, an error) into the text to print
// and the exit code. Written for CLI11's App and ParseError (templates, so that common/ needs no
// CLI11 itself).
#include <optional>
#include <sstream>
#include <string>

namespace vd {

struct CliOutcome {
    std::string message;  // help or version (exit code 0), else the error and the help
    int exit_code = 0;    // 0 for --help and --version, 2 for every error
};

// Nothing when the program goes on; otherwise what to print and the exit code.
template <class ParseError, class App>
std::optional<CliOutcome> parse_or_stop(App& app, int argc, const char* const* argv) {
    try {
        app.parse(argc, argv);
        return std::nullopt;
    } catch (const ParseError& error) {
        std::ostringstream out, err;
        CliOutcome outcome;
        outcome.exit_code = app.exit(error, out, err) == 0 ? 0 : 2;
        outcome.message = outcome.exit_code == 0 ? out.str() : err.str();
        while (!outcome.message.empty() && outcome.message.back() == '\n') outcome.message.pop_back();
        return outcome;
    }
}

}  // namespace vd
