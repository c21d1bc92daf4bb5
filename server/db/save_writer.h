#pragma once
// The writes of play, off the event loop: a queue and a thread with a connection of its own. Each
// job runs in one transaction; several queued jobs share one. A job that fails is tried again
// (after 50 ms, doubling up to 2 s) and the jobs behind it wait, so that the writes keep their
// order; nothing is dropped unless the server stops before the database takes it back, and then a
// printed line names what was not written. The thread also renews the character leases this server
// holds, every RENEW_SECONDS.
//
//   writer.save_characters({row}, row.id);   // a character leaves: its state, then its lease back
//   writer.post("loot", [=](Database& db) { ... });
//   writer.save_bag(id, bag, "the loot of character 7", [=](Database& db) { ... });  // a bag change
//
// Every write of play goes through here, in the order of the events: a trade queued after a
// periodic save of the same character is written after it, never the other way round.
//   writer.drain(10.0);                      // at exit
#include "server/db/bag.h"
#include "server/db/character_store.h"
#include "server/db/database.h"
#include "server/db/lease_store.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace vd {

class SaveWriter {
public:
    using Job = std::function<void(Database&)>;
    static constexpr double RENEW_SECONDS = 3.0;
    static constexpr std::size_t MAX_BATCH = 64;

    // Opens its own connection to the database (a SQLite path or a postgresql:// URI); `owner` names
    // this server in the lease table.
    SaveWriter(const std::string& where, std::string owner);
    ~SaveWriter();
    SaveWriter(const SaveWriter&) = delete;
    SaveWriter& operator=(const SaveWriter&) = delete;

    // Queues work; `what` names it in a printed line if it is ever lost. `after` runs on the
    // writer's thread once the work is committed (post to the event loop from there).
    void post(std::string what, Job job, std::function<void()> after = {});
    // A change of a character's bag: `job` writes it, `bag` is the whole bag after it, which an
    // entry before the write starts from.
    void save_bag(long long character_id, Bag bag, std::string what, Job job);
    // The position, stats and progress of the rows, in one transaction; with `leaving`, that
    // character's lease is given back in the same transaction.
    void save_characters(std::vector<CharacterRow> rows, std::optional<long long> leaving = std::nullopt);
    // What is queued for a character and not yet written: its newest row and bag.
    struct Queued {
        std::optional<CharacterRow> row;
        std::optional<Bag> bag;
        // The queued state put into a row read from the database (which may be older).
        void overlay(CharacterRow& row) const;
    };
    // Take it before reading the database: a write that ends between the two is then in the read.
    Queued queued(long long character_id) const;
    // queued(row.id).overlay(row)
    void overlay(CharacterRow& row) const;

    // A character entered this server's world: its lease is renewed until it leaves.
    void hold(long long character_id);
    const std::string& owner() const { return owner_; }

    // Waits until every queued job is written or `seconds` passed; how many are left.
    std::size_t drain(double seconds);
    std::size_t pending() const;
    // Jobs written so far, and failed attempts (for the benchmark and the tests).
    std::uint64_t written() const;
    std::uint64_t failures() const;

private:
    struct Entry {
        std::string what;
        Job job;
        std::function<void()> after;  // on the writer's thread, once committed
    };
    template <class T>
    struct Pending {
        std::uint64_t seq = 0;
        T state;
    };
    // Forgets the pending state of `id` once the job that queued `seq` is written.
    template <class T>
    static void _written(std::unordered_map<long long, Pending<T>>& pending, long long id, std::uint64_t seq);
    void _run();
    bool _write(std::vector<Entry>& batch);
    void _renew_leases();
    void _stop();

    Database db_;
    LeaseStore leases_;
    std::string owner_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Entry> queue_;
    std::size_t in_flight_ = 0;
    std::unordered_map<long long, Pending<CharacterRow>> unwritten_;  // by character id
    std::unordered_map<long long, Pending<Bag>> unwritten_bags_;      // by character id
    std::unordered_map<long long, int> held_;           // character id -> entries not yet left
    std::uint64_t next_seq_ = 1;
    std::uint64_t written_ = 0;
    std::uint64_t failures_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace vd
