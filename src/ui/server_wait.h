#pragma once
// A front-end screen's wait for the server, off the main thread: the job (a login, a request, a
// send) runs on a worker of the connection while the screen keeps drawing and reading input; each
// frame the screen asks whether the wait has ended and how. The job's result is handed back as one
// value under one lock, as the screens' pending replies are.
//
// In order, the jobs of one screen run one after the other on the same worker, in the order they
// were started, so a second attempt goes out on the wire only after the first one's wait is over,
// as it did when the screens waited on the main thread. Each on its own, every job has a worker of
// its own (the sign-up form's submissions). Across screens the connection carries one wait at a
// time, as when every wait blocked the main thread: a job in order has the connection to itself, and
// jobs each on their own share it only with one another (so a login's wait never takes and drops
// the answer to a sign-up sent meanwhile).
//
// A line a screen prints about the outcome comes after the lines of the request itself
// (print_after_jobs), as it did when the request returned before the screen went on.
#include "common/json_util.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vd {

class GameClient;

class ServerWait {
public:
    // Runs on the worker; the reply, or nothing when none came. It must not touch the screen.
    using Job = std::function<std::optional<Json>()>;

    enum class Ending {
        replied,      // the job came back with a reply
        no_reply,     // the job came back without one (its time limit ran out, or it could not send)
        unreachable,  // an attempt to connect failed while the job ran
        connection_lost,  // the job came back without a reply and the connection is gone
    };
    struct Outcome {
        Ending ending;
        std::optional<Json> reply;
        std::string error;  // the failed connection's description, for `unreachable`
        bool late = false;  // the job had been let go of
    };

    enum class Order { in_order, each_on_its_own };

    explicit ServerWait(GameClient& client, Order order = Order::in_order);
    ~ServerWait();
    ServerWait(const ServerWait&) = delete;
    ServerWait& operator=(const ServerWait&) = delete;

    // Starts waiting for `job`; `label` says what for ("Logging in…"). A wait already running is
    // given up first (its job still ends on the worker, unseen).
    void start(std::string label, Job job);
    // The player stopped waiting, or the screen learned the outcome another way.
    void cancel();
    // The player stopped waiting, but the server may still act on the request: a reply that comes
    // later is handed over by poll() with `late` set, so that both sides agree.
    void let_go();
    bool waiting() const { return current_ != 0; }
    // Waiting, or a job let go of has not come back yet: a new request would cross its reply.
    bool busy() const { return waiting() || late_ != 0; }
    // Prints `line` once every job started here has ended (at once when none runs).
    void print_after_jobs(std::string line);
    bool jobs_running() const;
    // "Connecting…" while the connection is not open yet, otherwise the label given to `start`.
    std::string label() const;
    // Seconds since the wait began (for the busy indicator's animation).
    double seconds() const;
    // Called once per frame: how the wait ended, once; nothing while it goes on or when none runs.
    std::optional<Outcome> poll();
    // What to tell the player about a wait that ended without a reply (nothing after a reply).
    static std::optional<std::string> failure_text(const Outcome& outcome, const GameClient& client);

private:
    struct Shared {
        std::mutex mutex;
        std::deque<std::pair<std::uint64_t, Job>> jobs;
        bool worker_running = false;
        std::optional<std::pair<std::uint64_t, std::optional<Json>>> done;
        int unfinished = 0;                     // jobs started and not ended
        std::vector<std::string> after_jobs;    // printed when `unfinished` comes down to 0
    };
    static void work(const std::shared_ptr<Shared>& shared, GameClient& client);
    static void run_one(const std::shared_ptr<Shared>& shared, std::pair<std::uint64_t, Job> job, GameClient& client,
                        bool alone);
    std::optional<Outcome> _poll_late();

    GameClient& client_;
    Order order_;
    std::shared_ptr<Shared> shared_;
    std::uint64_t next_id_ = 0;
    std::uint64_t current_ = 0;  // the job waited for; 0 when none
    std::uint64_t late_ = 0;     // the job let go of, until it comes back; 0 when none
    unsigned long attempts_at_start_ = 0;
    double started_ = 0.0;
    std::string label_;
};

}  // namespace vd
