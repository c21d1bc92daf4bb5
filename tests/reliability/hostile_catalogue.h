#pragma once
// What a hostile game server sends: every message of the protocol, well formed and then broken in
// every way a peer can break it. Each case is one line of bytes (without its line feed).
#include "common/json_util.h"

#include <string>
#include <vector>

namespace vd::test {

enum class Fault {
    well_formed,
    missing_fields,
    wrong_types,
    huge_arrays,
    unknown_action,
    invalid_utf8,
    overlong_line,
    deep_nesting,   // arrays and objects nested far past any message, well under the line limit
    terminal_text,  // every text with line breaks, escape sequences and C1 controls in it
    hostile_paths,  // every text an absolute path or one that climbs out with ".."
};

const char* fault_name(Fault fault);

struct HostileLine {
    std::string action;  // the message it was made from ("" for envelopes of no message)
    Fault fault;
    std::string bytes;   // one line, no line feed
};

class HostileCatalogue {
public:
    // Well-formed samples of the messages the server sends before play (account and characters).
    static std::vector<Json> screen_messages();
    // Well-formed samples of the messages of play (world and inventory), error reports included.
    static std::vector<Json> play_messages();

    // Every fault applied to every sample. `huge` is the length of the huge arrays.
    static std::vector<HostileLine> lines_for(const std::vector<Json>& samples, std::size_t huge = 20000);
    // Lines that are not a message of any kind: unknown and absent actions, non-objects.
    static std::vector<HostileLine> envelope_lines();

    // The JSON values of the wrong type tried in every field.
    static std::vector<Json> wrong_values();
};

}  // namespace vd::test
