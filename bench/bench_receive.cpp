// The receive path: lines framed, parsed, queued and handed to a no-op handler.
#include "bench_registry.h"

#include "common/print_line.h"
#include "network/game_client.h"

#include <string>

namespace {

// One short player_update line; its trailing newline is the framer's delimiter, so each copy in
// the stream yields exactly one line.
std::string small_message() { return "{\"action\":\"player_update\",\"data\":{\"id\":7,\"x\":1200.5,\"y\":895.0,\"facing\":\"right\"}}\n"; }

// Builds one large enemy_update line holding 50 enemies with varying ids, positions, health and
// facing, serialised and newline-terminated.
std::string enemy_update_50() {
    vd::Json enemies = vd::Json::array();
    for (int i = 0; i < 50; ++i)
        enemies.push_back({{"id", 1000 + i}, {"x", 400.0 + i * 37.5}, {"y", 990.0}, {"health", 80 - i % 7},
                           {"max_health", 100}, {"state", "patrol"}, {"facing", i % 2 ? "left" : "right"}});
    return vd::Json{{"action", "enemy_update"}, {"data", {{"enemies", enemies}}}}.dump() + "\n";
}

// Feeds `count` copies of `line` through the framer in 4096-byte reads; returns messages per second.
double messages_per_second(const std::string& line, int count) {
    // No connect call is made here; the client is used only for handle_line and its message
    // callback.
    vd::GameClient client("127.0.0.1", 1);
    int handled = 0;
    // The rate is computed from this count, so any line that never reaches the handler lowers the
    // figure.
    client.set_on_message([&handled](const vd::Message&) { ++handled; });
    std::string stream;
    stream.reserve(line.size() * static_cast<size_t>(count));
    // The whole stream is built before the clock starts, so concatenation is not timed.
    for (int i = 0; i < count; ++i) stream += line;
    vd::GameClient::LineFramer framer;
    const auto on_line = [&client](std::string_view l) { client.handle_line(l); };
    const auto on_overflow = [] {};
    const double start = vd::bench::now_ms();
    // Slicing at READ_SIZE, as socket reads would, cuts lines mid-way, so the framer must carry
    // partial lines across feed calls.
    for (size_t off = 0; off < stream.size(); off += vd::GameClient::READ_SIZE)
        framer.feed(stream.data() + off, std::min(vd::GameClient::READ_SIZE, stream.size() - off), on_line, on_overflow);
    const double elapsed = vd::bench::now_ms() - start;
    // Handled messages per second: for example, 200000 handled in 400 ms gives 500000.
    return handled * 1000.0 / elapsed;
}

}  // namespace

VD_BENCH(receive) {
    return {{"receive_msgs_per_s", messages_per_second(small_message(), 200000), "msgs/s"},
            {"receive_enemy_update_50_per_s", messages_per_second(enemy_update_50(), 5000), "msgs/s"}};
}
