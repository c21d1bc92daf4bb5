// The receive path of the connection: bytes arriving in reads of any size are cut into lines by
// the framer, each line is parsed and queued and handed to a handler that reads fields the way the
// screens do. The framer's lines are checked against a plain split of the same bytes.
#include "common/json_util.h"
#include "network/game_client.h"
#include "support/fuzz_support.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Reads what the front-end handlers read, with the typed accessors.
void read_like_a_screen(const vd::Json& msg) {
    std::string action = vd::string_or(msg, "action", "");
    std::string reason = vd::string_or(msg, "reason", "Unknown");
    (void)reason;
    if (action == "character_list") {
        for (const auto& record : vd::array_or_empty(msg, "characters")) {
            (void)vd::get_integer(record, "id");
            (void)vd::string_or(record, "name", "");
            auto appearance = vd::object_or_empty(record, "appearance");
            (void)vd::string_or(appearance, "gender", vd::string_or(record, "gender", "Male"));
            (void)vd::to_display(vd::object_or_empty(record, "stats"));
        }
        (void)vd::to_display(vd::object_or_empty(msg, "user").value("id", vd::Json()));
    } else if (action == "name_valid") {
        (void)vd::bool_or(msg, "ok", false);
    } else if (action == "enter_game_ok") {
        (void)vd::object_or_empty(msg, "player_data");
        (void)vd::array_or_empty(msg, "enemies").size();
    }
    (void)vd::number_or(msg, "x", 0.0);
    (void)vd::format_real(vd::number_or(msg, "y", 1.0));
}

std::vector<std::string> reference_lines(std::string_view stream) {
    std::vector<std::string> lines;
    size_t begin = 0;
    for (size_t nl = stream.find('\n'); nl != std::string_view::npos; nl = stream.find('\n', begin)) {
        lines.emplace_back(stream.substr(begin, nl - begin));
        begin = nl + 1;
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool once = (vd::fuzz::silence_printed_lines(), true);
    (void)once;
    vd::fuzz::InputReader in(data, size);
    const std::size_t chunk_seed = in.byte();
    const std::string_view stream = in.rest();

    vd::GameClient client("127.0.0.1", 1);  // never connected: lines go through handle_line only
    client.set_on_message(&read_like_a_screen);

    vd::GameClient::LineFramer framer;
    std::vector<std::string> framed;
    bool overflow = false;
    std::size_t pos = 0, step = 0;
    while (pos < stream.size()) {
        // Read sizes from 1 byte upwards, varied by the first input byte.
        std::size_t n = 1 + (chunk_seed * 31 + step * 7) % 257;
        if (n > stream.size() - pos) n = stream.size() - pos;
        framer.feed(stream.data() + pos, n,
                    [&](std::string_view line) {
                        framed.emplace_back(line);
                        client.handle_line(line);
                    },
                    [&] { overflow = true; });
        pos += n;
        ++step;
    }
    if (!overflow && framed != reference_lines(stream)) std::abort();

    // Every queued message can be taken out again.
    while (client.request(std::nullopt, std::nullopt, 0.0)) {
    }
    if (client.queued_messages() != 0) std::abort();
    return 0;
}
