/*
 * A bot that talks over a raw TCP socket to the loopback port: enter runs the sign-up, login,
 * create and select requests with blocking reads, then makes the socket non-blocking so a receiver
 * thread can drain it through on_readable. Received lines are scanned by FieldScanner rather than
 * parsed; player updates go to the DeliveryClock while timing is set and every line is counted in
 * the ReceiveTally. in_ carries an unfinished line across reads, including from the blocking phase
 * into the receiver's.
 */
#include "fast_bot.h"

#include "bot_identity.h"
#include "field_scanner.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace vd::bench {

namespace {

// Each line read gets this long afresh, so a steady stream of unrelated lines can keep a request
// waiting past it.
constexpr double REQUEST_TIMEOUT = 10.0;      // seconds for one reply while entering
// 4 MiB of buffered data with no newline ends the read.
constexpr std::size_t MAX_LINE = 1u << 22;    // a longer line means the stream is broken

void add(std::atomic<std::uint64_t>& counter, std::uint64_t n) {  // one writer: no locked instruction
    counter.store(counter.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
}

}  // namespace

FastBot::FastBot(int index, unsigned short port, DeliveryClock& clock, const std::atomic<bool>& timing)
    : index_(index), port_(port), clock_(clock), timing_(timing) {}

// fd_ stays open after a failed enter and is closed only here.
FastBot::~FastBot() {
    if (fd_ >= 0) ::close(fd_);
}

// Repeats until every byte is sent: on a full non-blocking socket it waits up to 100 ms for room
// and retries with no overall limit. MSG_NOSIGNAL turns a closed peer into an error return instead
// of a SIGPIPE; any other error or a zero return gives false.
bool FastBot::send_line(std::string_view line) {
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::send(fd_, line.data() + done, line.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            pollfd p{fd_, POLLOUT, 0};
            ::poll(&p, 1, 100);
            continue;
        }
        return false;
    }
    return true;
}

// Returns one line without its newline, or nothing on deadline, an over-long unfinished line, peer
// close or recv error; a poll that times out or fails loops back to recheck the deadline.
std::optional<std::string> FastBot::_read_line_blocking(double timeout_s) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
    for (;;) {
        const auto nl = in_.find('\n');
        if (nl != std::string::npos) {
            std::string line = in_.substr(0, nl);
            in_.erase(0, nl + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || in_.size() > MAX_LINE) return std::nullopt;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char chunk[16384];
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) return std::nullopt;
        in_.append(chunk, static_cast<std::size_t>(n));
    }
}

// A line whose status is "error" fails the request even if it answers another action, because it
// is checked before the action filter.
std::optional<Json> FastBot::_request(const Json& message, const std::string& action) {
    if (!send_line(message.dump() + "\n")) return std::nullopt;
    // Only the reply is parsed: the lines of play that arrive meanwhile are passed over.
    while (auto line = _read_line_blocking(REQUEST_TIMEOUT)) {
        if (FieldScanner::text(*line, "status") == "error") return std::nullopt;
        if (FieldScanner::text(*line, "action") != action) continue;
        // Parsing without exceptions yields a discarded value on bad JSON, which is not an object,
        // so reading continues.
        Json reply = Json::parse(*line, nullptr, false);
        if (reply.is_object()) return reply;
    }
    return std::nullopt;
}

// Any failed step returns false and leaves the bot unusable. The before_entry hook runs after
// creation and before select_character.
bool FastBot::enter(const BeforeEntry& before_entry) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd_ < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port_);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) return false;
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    const BotIdentity id = BotIdentity::of(index_);
    if (!_request(id.signup_message(), "signup_ok")) return false;
    if (!_request(id.login_message(), "character_list")) return false;
    auto created = _request(id.create_message(), "character_created");
    if (!created) return false;
    const Json character = object_or_empty(*created, "character");
    auto char_id = get_integer(character, "id");
    if (!char_id) return false;
    char_id_ = *char_id;
    if (before_entry) before_entry(char_id_, object_or_empty(character, "stats"));
    auto entered = _request(Json{{"action", "select_character"}, {"data", {{"char_id", char_id_}}}}, "enter_game_ok");
    if (!entered) return false;
    const Json data = object_or_empty(*entered, "player_data");
    // A missing position or map id becomes 0.
    x0_ = number_or(data, "x", 0);
    y0_ = number_or(data, "y", 0);
    map_id_ = integer_or(data, "map_id", 0);
    for (const Json& e : array_or_empty(*entered, "enemies"))
        if (auto enemy = get_integer(e, "id")) enemy_ids_.push_back(*enemy);
    // As the client does once it plays: the map's players, then its first report.
    if (!send_line("{\"action\":\"request_map_state\"}\n")) return false;
    // Non-blocking mode comes last because on_readable relies on EAGAIN to know it has drained the
    // socket; the reply to request_map_state is left for the receiver.
    return ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK) == 0;
}

// Reads until the socket would block and returns true; false means the peer closed, recv failed,
// or an unfinished line grew beyond MAX_LINE.
bool FastBot::on_readable(ReceiveTally& tally) {
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n == 0) return false;
        if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        add(tally.bytes, static_cast<std::uint64_t>(n));
        std::string_view data(chunk, static_cast<std::size_t>(n));
        // Whole lines straight from the chunk; only a line cut by the chunk's end is copied.
        if (!in_.empty()) {
            const auto nl = data.find('\n');
            if (nl == std::string_view::npos) {
                in_.append(data);
                // Only an unfinished line is bounded; complete lines can never exceed the 64 KiB
                // chunk.
                if (in_.size() > MAX_LINE) return false;
                continue;
            }
            in_.append(data.substr(0, nl));
            _on_line(in_, tally);
            in_.clear();
            data.remove_prefix(nl + 1);
        }
        for (auto nl = data.find('\n'); nl != std::string_view::npos; nl = data.find('\n')) {
            _on_line(data.substr(0, nl), tally);
            data.remove_prefix(nl + 1);
        }
        // The tail after the last newline, possibly empty, waits for the next chunk.
        in_.append(data);
    }
}

void FastBot::_on_line(std::string_view line, ReceiveTally& tally) {
    add(tally.lines, 1);
    const auto action = FieldScanner::text(line, "action");
    if (!action) return;
    if (*action == "player_update") {
        // The +1 counts the newline that was stripped from the line.
        add(tally.player_update_bytes, line.size() + 1);
        // Update bytes are tallied even while timing is off; only the delay lookup is skipped.
        if (!timing_.load(std::memory_order_acquire)) return;
        const auto player = FieldScanner::member(line, "player");
        const auto sender = player ? FieldScanner::integer(*player, "id") : std::nullopt;
        const auto x = player ? FieldScanner::number(*player, "x") : std::nullopt;
        // An update the scanner cannot read counts as received and unmatched.
        clock_.on_update(sender.value_or(-1), x.value_or(-1e300), static_cast<std::size_t>(index_));
    } else if (*action == "enemy_update") {
        add(tally.enemy_update_bytes, line.size() + 1);
    } else if (*action == "player_spawn") {
        add(tally.spawns, 1);
    } else if (*action == "player_despawn") {
        add(tally.despawns, 1);
    }
}

}  // namespace vd::bench
