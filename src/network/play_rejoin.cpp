/*
 * Reconnects and puts the character back in the world after the connection drops during play.
 * start runs _attempts on a client worker, which repeats _attempt (connect, wait for the client's
 * own re-login, then select_character) until it gets an "enter_game_ok" reply or is stopped,
 * pausing RETRY_PAUSE between tries. All state lives in a shared Shared block guarded by its
 * mutex, so the worker never touches the PlayRejoin itself. Callers poll running() and attempts(),
 * then collect the reply with take_entry().
 */
#include "network/play_rejoin.h"

#include "common/peer_text.h"
#include "common/print_line.h"
#include "network/game_client.h"

#include <thread>

namespace vd {

// lost() compares against this count, so any later connect attempt marks the world entry as
// belonging to an older connection.
PlayRejoin::PlayRejoin(GameClient& client)
    : client_(client), shared_(std::make_shared<Shared>()), connects_seen_(client.connect_status().attempts) {}

bool PlayRejoin::lost() const {
    return !client_.connected() || client_.connect_status().attempts != connects_seen_;
}

PlayRejoin::~PlayRejoin() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stop = true;
    }
    shared_->wake.notify_all();
}

void PlayRejoin::start(const Json& char_id) {
    {
        std::lock_guard lock(shared_->mutex);
        // Ignored while a run is under way or once destruction began; the old entry is cleared so
        // a stale reply is never taken.
        if (shared_->running || shared_->stop) return;
        shared_->running = true;
        shared_->attempts = 0;
        shared_->entry.reset();
    }
    print_line("[!] Connection lost during play; reconnecting...");
    std::shared_ptr<Shared> shared = shared_;
    GameClient& client = client_;
    // Captures the shared block and the client, not this, so the worker may outlive the
    // PlayRejoin.
    client_.start_worker([shared, &client, char_id] { _attempts(shared, client, char_id); });
}

bool PlayRejoin::running() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->running;
}

std::optional<Json> PlayRejoin::take_entry() {
    std::lock_guard lock(shared_->mutex);
    std::optional<Json> entry = std::move(shared_->entry);
    // A moved-from optional still holds a value; resetting it makes the next call return nothing.
    shared_->entry.reset();
    // The character is in the world on the connection of this entry.
    if (entry) connects_seen_ = client_.connect_status().attempts;
    return entry;
}

int PlayRejoin::attempts() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->attempts;
}

void PlayRejoin::_attempts(const std::shared_ptr<Shared>& shared, GameClient& client, const Json& char_id) {
    for (;;) {
        {
            std::lock_guard lock(shared->mutex);
            if (shared->stop) break;
            ++shared->attempts;
        }
        std::optional<Json> entry = _attempt(shared, client, char_id);
        std::unique_lock lock(shared->mutex);
        if (entry) {
            shared->entry = std::move(entry);
            break;
        }
        shared->wake.wait_for(lock, RETRY_PAUSE, [&] { return shared->stop; });
    }
    // Cleared on both exits, success and stop, so start can run again.
    std::lock_guard lock(shared->mutex);
    shared->running = false;
}

std::optional<Json> PlayRejoin::_attempt(const std::shared_ptr<Shared>& shared, GameClient& client, const Json& char_id) {
    try {
        client.connect();
    } catch (const std::exception& e) {
        print_line(std::string("[!] Reconnect failed: ") + e.what());
        return std::nullopt;
    }
    // The remembered login goes out first on the new connection (the connection sends it itself);
    // the character is entered once it is accepted.
    const auto deadline = std::chrono::steady_clock::now() + LOGIN_WAIT;
    // Polls every 50 ms, since nothing signals wake when the login lands; gives up on stop, a
    // dropped connection or LOGIN_WAIT.
    for (;;) {
        if (client.logged_in()) break;
        std::unique_lock lock(shared->mutex);
        if (shared->stop || !client.connected() || std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        shared->wake.wait_for(lock, std::chrono::milliseconds(50), [&] { return shared->stop; });
    }
    print_line("[*] Re-entering the world with char_id: " + printable(to_display(char_id)));
    std::optional<Json> reply = client.request(Json{{"action", "select_character"}, {"data", {{"char_id", char_id}}}},
                                               std::string("enter_game_ok"), ENTER_TIMEOUT);
    if (!reply) print_line("[!] Re-entering the world failed; trying again");
    return reply;
}

}  // namespace vd
