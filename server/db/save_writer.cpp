/*
 * Runs play writes on one background thread that drains a queue into the database in batched
 * transactions. The thread also renews the leases of held characters between batches. All shared
 * state (the queue, in_flight_, the pending maps, held_ and the counters) is guarded by mutex_.
 * Database work runs with the lock released, and each entry's after callback runs with it held
 * once the batch commits. Each pending row or bag carries a sequence number, so only the write
 * that queued the newest state clears it.
 */
#include "server/db/save_writer.h"

#include "common/print_line.h"

#include <algorithm>
#include <chrono>

namespace vd {

namespace {
// Seconds of the Unix clock, the unit of the lease expiry times.
double unix_now() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

SaveWriter::SaveWriter(const std::string& where, std::string owner)
    : db_(where), leases_(db_), owner_(std::move(owner)) {
    thread_ = std::thread([this] { _run(); });
}

SaveWriter::~SaveWriter() {
    // Up to ten seconds for queued writes to finish; _stop then prints whatever is still left.
    drain(10.0);
    _stop();
}

void SaveWriter::_stop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    // Once the thread has returned, nothing else takes from the queue, so what remains was never
    // written.
    if (thread_.joinable()) thread_.join();
    std::lock_guard lock(mutex_);
    for (const Entry& e : queue_) print_line("[Server] Not written before the stop: " + e.what);
    queue_.clear();
}

void SaveWriter::post(std::string what, Job job, std::function<void()> after) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(Entry{std::move(what), std::move(job), std::move(after)});
    }
    wake_.notify_one();
}

template <class T>
void SaveWriter::_written(std::unordered_map<long long, Pending<T>>& pending, long long id, std::uint64_t seq) {
    auto it = pending.find(id);
    if (it != pending.end() && it->second.seq == seq) pending.erase(it);
}

void SaveWriter::save_bag(long long character_id, Bag bag, std::string what, Job job) {
    {
        std::lock_guard lock(mutex_);
        // The sequence number and the queue slot are taken under one lock, so sequence order
        // matches write order.
        const std::uint64_t seq = next_seq_++;
        unwritten_bags_[character_id] = Pending<Bag>{seq, std::move(bag)};
        auto after = [this, character_id, seq] { _written(unwritten_bags_, character_id, seq); };
        queue_.push_back(Entry{std::move(what), std::move(job), std::move(after)});
    }
    wake_.notify_one();
}

void SaveWriter::save_characters(std::vector<CharacterRow> rows, std::optional<long long> leaving) {
    if (rows.empty()) return;
    std::vector<std::pair<long long, std::uint64_t>> seqs;
    std::string what = "the save of character";
    {
        std::lock_guard lock(mutex_);
        for (const CharacterRow& row : rows) {
            const std::uint64_t seq = next_seq_++;
            unwritten_[row.id] = Pending<CharacterRow>{seq, row};
            seqs.emplace_back(row.id, seq);
            what += " " + std::to_string(row.id);
        }
        // This runs on the writer thread with mutex_ released, which is why it locks mutex_ to
        // read held_.
        Job job = [this, rows = std::move(rows), leaving](Database& db) {
            CharacterStore characters(db);
            for (const CharacterRow& row : rows) characters.save(row);
            if (!leaving) return;
            bool again;  // entered again meanwhile: the lease stays
            {
                std::lock_guard held(mutex_);
                auto it = held_.find(*leaving);
                // A count above 1 means hold() was called again before this leave was written. For
                // example, leave then re-enter gives 2, so the lease is kept, and the after step
                // lowers the count to 1.
                again = it != held_.end() && it->second > 1;
            }
            if (!again) LeaseStore(db).release(*leaving, owner_);
        };
        // After-steps run in _run with mutex_ already held, so they touch held_ and unwritten_
        // without locking.
        auto after = [this, seqs, leaving] {
            for (const auto& [id, seq] : seqs) _written(unwritten_, id, seq);
            if (!leaving) return;
            auto it = held_.find(*leaving);
            if (it != held_.end() && --it->second <= 0) held_.erase(it);
        };
        queue_.push_back(Entry{std::move(what), std::move(job), std::move(after)});
    }
    wake_.notify_one();
}

SaveWriter::Queued SaveWriter::queued(long long character_id) const {
    std::lock_guard lock(mutex_);
    Queued out;
    if (auto it = unwritten_.find(character_id); it != unwritten_.end()) out.row = it->second.state;
    if (auto it = unwritten_bags_.find(character_id); it != unwritten_bags_.end()) out.bag = it->second.state;
    return out;
}

void SaveWriter::Queued::overlay(CharacterRow& into) const {
    // Only position, direction, stats and xp are copied; the other fields of `into` keep the
    // database's values.
    if (!row || row->id != into.id) return;
    into.map_id = row->map_id;
    into.x = row->x;
    into.y = row->y;
    into.direction = row->direction;
    into.stats = row->stats;
    into.xp = row->xp;
}

void SaveWriter::overlay(CharacterRow& row) const { queued(row.id).overlay(row); }

void SaveWriter::hold(long long character_id) {
    std::lock_guard lock(mutex_);
    ++held_[character_id];
}

std::size_t SaveWriter::drain(double seconds) {
    std::unique_lock lock(mutex_);
    // idle_ is notified by _run whenever a batch leaves the queue empty. The return value counts
    // jobs still queued or in flight when the time ran out.
    idle_.wait_for(lock, std::chrono::duration<double>(seconds),
                   [this] { return queue_.empty() && in_flight_ == 0; });
    return queue_.size() + in_flight_;
}

std::size_t SaveWriter::pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size() + in_flight_;
}

std::uint64_t SaveWriter::written() const {
    std::lock_guard lock(mutex_);
    return written_;
}

std::uint64_t SaveWriter::failures() const {
    std::lock_guard lock(mutex_);
    return failures_;
}

bool SaveWriter::_write(std::vector<Entry>& batch) {
    try {
        Database::Transaction tx(db_);
        for (Entry& e : batch) e.job(db_);
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        std::lock_guard lock(mutex_);
        // Only the 1st, 21st, 41st and so on failure is printed; the line names the first job of
        // the batch.
        if (failures_++ % 20 == 0)
            print_line("[Server] Save failed, trying again: " + batch.front().what + " (" + e.what() + ")");
        return false;
    }
}

void SaveWriter::_renew_leases() {
    std::vector<long long> ids;
    {
        std::lock_guard lock(mutex_);
        // Ids are copied under the lock so the database round trip runs without it.
        for (const auto& [id, count] : held_) ids.push_back(id);
    }
    if (ids.empty()) return;
    try {
        Database::Transaction tx(db_);
        leases_.renew(ids, owner_, unix_now());
        tx.commit();
    } catch (const std::exception& e) {
        // A failed renewal is not retried early; the next attempt comes a full period later.
        print_line(std::string("[Server] Renewing the character leases failed: ") + e.what());
    }
}

void SaveWriter::_run() {
    using Clock = std::chrono::steady_clock;
    auto next_renew = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(RENEW_SECONDS));
    auto backoff = std::chrono::milliseconds(0);
    std::unique_lock lock(mutex_);
    for (;;) {
        if (backoff.count() > 0) {
            // While backing off, new entries do not wake the thread; only stop_ cuts the wait
            // short.
            wake_.wait_for(lock, backoff, [this] { return stop_; });
        } else {
            wake_.wait_until(lock, next_renew, [this] { return stop_ || !queue_.empty(); });
        }
        if (Clock::now() >= next_renew) {
            lock.unlock();
            _renew_leases();
            lock.lock();
            next_renew = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(RENEW_SECONDS));
        }
        if (queue_.empty()) {
            if (stop_) return;
            continue;
        }
        // Stopping after a failure returns at once, leaving the queue for _stop to print. Without
        // a failure, the loop keeps writing until the queue is empty.
        if (stop_ && backoff.count() > 0) return;  // the database is away: what is left is printed
        // After a failure, the job at the front goes alone, so that a bad one does not hold others.
        const std::size_t take = backoff.count() > 0 ? 1 : std::min(queue_.size(), MAX_BATCH);
        std::vector<Entry> batch;
        for (std::size_t i = 0; i < take; ++i) {
            batch.push_back(std::move(queue_.front()));
            queue_.pop_front();
        }
        // Counting the taken jobs as in flight keeps pending() and drain() from seeing an empty
        // queue mid-write.
        in_flight_ = batch.size();
        lock.unlock();
        const bool ok = _write(batch);
        lock.lock();
        in_flight_ = 0;
        if (ok) {
            for (Entry& e : batch)
                if (e.after) e.after();
            written_ += batch.size();
            backoff = std::chrono::milliseconds(0);
        } else {
            // Pushed back in reverse so the batch returns to the front in its original order.
            for (auto it = batch.rbegin(); it != batch.rend(); ++it) queue_.push_front(std::move(*it));
            // The waits go 50, 100, 200, 400, 800, 1600 ms and then stay at 2000 ms; one success
            // resets them to zero.
            backoff = std::min(std::chrono::milliseconds(2000), std::max(std::chrono::milliseconds(50), backoff * 2));
        }
        if (queue_.empty()) idle_.notify_all();
    }
}

}  // namespace vd
