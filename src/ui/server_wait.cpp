/*
 * Runs a screen's server jobs on the connection's workers and passes each result back through a
 * Shared block. start numbers the job and either launches it alone or queues it for one worker
 * that drains the queue. run_one runs the job under the client's wait lock and stores the reply
 * tagged with its number. On the screen thread, poll takes a reply only when its number matches
 * current_, or late_ after let_go. Every worker lambda holds Shared by shared_ptr, and unfinished
 * counts running jobs so that lines from print_after_jobs print once the count reaches zero.
 */
#include "ui/server_wait.h"

#include "common/print_line.h"
#include "core/clock.h"
#include "network/game_client.h"
#include "ui/screen_text.h"

#include <shared_mutex>

namespace vd {

ServerWait::ServerWait(GameClient& client, Order order)
    : client_(client), order_(order), shared_(std::make_shared<Shared>()) {}

// The worker keeps the shared part alive; a job still running when the screen goes finishes unseen.
ServerWait::~ServerWait() = default;

void ServerWait::run_one(const std::shared_ptr<Shared>& shared, std::pair<std::uint64_t, Job> job, GameClient& client,
                         bool alone) {
    std::optional<Json> reply;
    try {
        // A queued job takes the wait lock exclusively; jobs each on their own take it shared, so
        // they can run together but never beside a queued job.
        if (alone) {
            std::unique_lock turn(client.wait_turns());
            reply = job.second();
        } else {
            std::shared_lock turn(client.wait_turns());
            reply = job.second();
        }
    } catch (const std::exception& e) {
        // An exception leaves reply empty, so the screen sees the job as having come back without
        // a reply.
        print_line(std::string("[!] Error while waiting for the server: ") + e.what());
    }
    std::vector<std::string> after;
    {
        std::lock_guard lock(shared->mutex);
        // Only the newest job can still be waited for: an older one finishing late never hides it.
        if (!shared->done || shared->done->first < job.first) shared->done = std::make_pair(job.first, std::move(reply));
        // The job that brings unfinished to zero collects the waiting lines, which are printed
        // after the lock is released.
        if (--shared->unfinished == 0) after.swap(shared->after_jobs);
    }
    for (const std::string& line : after) print_line(line);
}

void ServerWait::work(const std::shared_ptr<Shared>& shared, GameClient& client) {
    for (;;) {
        std::pair<std::uint64_t, Job> next;
        {
            std::lock_guard lock(shared->mutex);
            // worker_running is cleared under the same lock that start checks, so a job queued
            // after this point starts a new worker instead of being stranded in the queue.
            if (shared->jobs.empty()) {
                shared->worker_running = false;
                return;
            }
            next = std::move(shared->jobs.front());
            shared->jobs.pop_front();
        }
        run_one(shared, std::move(next), client, true);
    }
}

void ServerWait::start(std::string label, Job job) {
    // Numbers start at 1, keeping 0 free for "none"; overwriting current_ gives up any earlier
    // wait, whose reply then carries an older number.
    current_ = ++next_id_;
    label_ = std::move(label);
    started_ = now_seconds();
    // Remembered so that poll treats only connection attempts made after this start as failures of
    // this wait.
    attempts_at_start_ = client_.connect_status().attempts;
    std::shared_ptr<Shared> shared = shared_;
    GameClient& client = client_;
    {
        std::lock_guard lock(shared_->mutex);
        // unfinished is raised before the job is handed over, so the job cannot bring the count to
        // zero before it was counted.
        ++shared_->unfinished;
    }
    if (order_ == Order::each_on_its_own) {
        client_.start_worker([shared, &client, numbered = std::make_pair(current_, std::move(job))]() mutable {
            run_one(shared, std::move(numbered), client, false);
        });
        return;
    }
    bool start_worker = false;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->jobs.emplace_back(current_, std::move(job));
        // Only the call that finds no worker running starts one; later jobs join the queue that
        // worker drains.
        start_worker = !shared_->worker_running;
        shared_->worker_running = true;
    }
    if (start_worker) {
        client_.start_worker([shared, &client] { work(shared, client); });
    }
}

void ServerWait::print_after_jobs(std::string line) {
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->unfinished > 0) {
            shared_->after_jobs.push_back(std::move(line));
            return;
        }
    }
    print_line(line);
}

bool ServerWait::jobs_running() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->unfinished > 0;
}

void ServerWait::let_go() {
    // The number moves to late_, so poll stops reporting a current wait but _poll_late can still
    // pick up the reply.
    late_ = current_;
    current_ = 0;
}

std::optional<ServerWait::Outcome> ServerWait::_poll_late() {
    std::lock_guard lock(shared_->mutex);
    // Matches only the let-go job's number; the reply is moved out and done is cleared, so it is
    // handed over once.
    if (!shared_->done || shared_->done->first != late_) return std::nullopt;
    std::optional<Json> reply = std::move(shared_->done->second);
    shared_->done.reset();
    late_ = 0;
    if (!reply) return Outcome{Ending::no_reply, std::nullopt, "", true};
    return Outcome{Ending::replied, std::move(reply), "", true};
}

void ServerWait::cancel() {
    current_ = 0;
    late_ = 0;
}

std::string ServerWait::label() const { return client_.connected() ? label_ : "Connecting\xE2\x80\xA6"; }

double ServerWait::seconds() const { return waiting() ? now_seconds() - started_ : 0.0; }

std::optional<ServerWait::Outcome> ServerWait::poll() {
    // With no current wait, only a let-go job's reply can still be pending.
    if (!waiting()) return late_ != 0 ? _poll_late() : std::nullopt;
    // A failed connection comes first: a job that could not send may still return (or wait on).
    const GameClient::ConnectStatus status = client_.connect_status();
    // Needs a connection attempt made since start, a failed status and no open connection: for
    // example, 3 attempts at start and 4 now, with a failure, ends the wait as unreachable even if
    // the job has not returned.
    if (status.attempts > attempts_at_start_ && status.failed() && !client_.connected()) {
        // The job's reply, when it comes, then matches neither current_ nor late_ and is never
        // handed over.
        current_ = 0;
        return Outcome{Ending::unreachable, std::nullopt, status.error};
    }
    std::lock_guard lock(shared_->mutex);
    // A reply tagged with another number is left in place until a newer job replaces it.
    if (!shared_->done || shared_->done->first != current_) return std::nullopt;
    std::optional<Json> reply = std::move(shared_->done->second);
    shared_->done.reset();
    current_ = 0;
    if (reply) return Outcome{Ending::replied, std::move(reply), ""};
    // The server hung up while the job waited (the wait still runs its whole time): say so rather
    // than blame a silent server.
    if (!client_.connected()) return Outcome{Ending::connection_lost, std::nullopt, ""};
    return Outcome{Ending::no_reply, std::nullopt, ""};
}

// Only replied yields no text; every other ending has a message for the player.
std::optional<std::string> ServerWait::failure_text(const Outcome& outcome, const GameClient& client) {
    switch (outcome.ending) {
        case Ending::unreachable: return ScreenText::unreachable(client.host(), client.port());
        case Ending::no_reply: return "The server did not answer in time. Please try again.";
        case Ending::connection_lost: return "The connection to the server was lost. Please try again.";
        case Ending::replied: break;
    }
    return std::nullopt;
}

}  // namespace vd
