#pragma once
// Getting back into the world after the connection was lost during play, on a worker of the
// connection: open a new connection (the remembered login is sent again on it first, as on any
// reconnect), wait for that login, then enter the same character again with "select_character",
// as the selection screen does. Attempts go on, a pause apart, until one succeeds or the stay ends.
//
// A server of the base protocol sees the base client's own lines: a login, then "select_character"
// and, once the character is in, the start of play again ("get_inventory", "request_map_state",
// "update_state"); play sends nothing meanwhile.
#include "common/json_util.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace vd {

class GameClient;

class PlayRejoin {
public:
    static constexpr std::chrono::milliseconds RETRY_PAUSE{1000};
    static constexpr std::chrono::milliseconds LOGIN_WAIT{5000};
    static constexpr double ENTER_TIMEOUT = 10.0;  // seconds, as on the selection screen

    explicit PlayRejoin(GameClient& client);
    // Ends the attempts: one that is under way finishes its current step unseen.
    ~PlayRejoin();
    PlayRejoin(const PlayRejoin&) = delete;
    PlayRejoin& operator=(const PlayRejoin&) = delete;

    // Whether the connection the character entered on is gone: closed, or already replaced by
    // another (a send reconnects on its own, and that new connection has no character in the world).
    bool lost() const;
    // Starts the attempts for the character `char_id`; nothing while they run.
    void start(const Json& char_id);
    bool running() const;
    // The "enter_game_ok" that put the character back, once.
    std::optional<Json> take_entry();
    // Attempts made since the last start.
    int attempts() const;

private:
    struct Shared {
        mutable std::mutex mutex;
        std::condition_variable wake;
        bool stop = false;
        bool running = false;
        int attempts = 0;
        std::optional<Json> entry;
    };
    static void _attempts(const std::shared_ptr<Shared>& shared, GameClient& client, const Json& char_id);
    // One attempt: the reply of the re-entry, or nothing.
    static std::optional<Json> _attempt(const std::shared_ptr<Shared>& shared, GameClient& client, const Json& char_id);

    GameClient& client_;
    std::shared_ptr<Shared> shared_;
    unsigned long connects_seen_ = 0;  // the connection's attempts to connect when the character entered
};

}  // namespace vd
