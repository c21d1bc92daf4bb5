#pragma once
// A simulated player of the load benchmark that costs its machine little: its own socket, no receive
// thread of its own (a BotReceiver reads it), and no JSON document for the lines of play. It enters
// the world with ordinary requests, then only reports, attacks and times the "player_update" lines it
// receives, finding their fields with the FieldScanner.
#include "common/json_util.h"
#include "delivery_clock.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vd::bench {

// What the bots received, by kind of line (one writer per counter: the bot's receiving thread).
struct ReceiveTally {
    std::atomic<std::uint64_t> bytes{0};
    std::atomic<std::uint64_t> player_update_bytes{0};
    std::atomic<std::uint64_t> enemy_update_bytes{0};
    std::atomic<std::uint64_t> lines{0};
    std::atomic<std::uint64_t> spawns{0};
    std::atomic<std::uint64_t> despawns{0};
};

class FastBot {
public:
    // Called between the character's creation and its entry into the world, with its id and stats:
    // the load run puts the character at its place on the map there.
    using BeforeEntry = std::function<void(long long char_id, const Json& stats)>;

    // Each "player_update" is timed while `timing` is set.
    FastBot(int index, unsigned short port, DeliveryClock& clock, const std::atomic<bool>& timing);
    ~FastBot();
    FastBot(const FastBot&) = delete;
    FastBot& operator=(const FastBot&) = delete;

    // Signs up, logs in, creates a character and enters the world; then the socket stops blocking.
    bool enter(const BeforeEntry& before_entry);
    int fd() const { return fd_; }
    long long char_id() const { return char_id_; }
    int index() const { return index_; }
    double entered_x() const { return x0_; }
    double entered_y() const { return y0_; }
    long long map_id() const { return map_id_; }
    const std::vector<long long>& enemy_ids() const { return enemy_ids_; }

    // Reads what the socket holds now (on the receiving thread) and counts it in `tally`; false once
    // the server has closed the connection.
    bool on_readable(ReceiveTally& tally);
    // Sends one line (the driving thread); false when the connection is gone.
    bool send_line(std::string_view line);

private:
    // Sends a request and reads lines until one whose action is `action` (or an error report).
    std::optional<Json> _request(const Json& message, const std::string& action);
    std::optional<std::string> _read_line_blocking(double timeout_s);
    void _on_line(std::string_view line, ReceiveTally& tally);

    int index_;
    unsigned short port_;
    DeliveryClock& clock_;
    const std::atomic<bool>& timing_;
    int fd_ = -1;
    long long char_id_ = 0;
    double x0_ = 0;
    double y0_ = 0;
    long long map_id_ = 0;
    std::vector<long long> enemy_ids_;
    std::string in_;  // bytes received and not yet cut into lines
};

}  // namespace vd::bench
