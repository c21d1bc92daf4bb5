#pragma once
// What a full bot (the client's own connection and parser) checks of the players it is told about:
// a player appears (snapshot or "player_spawn", with its whole record) before any "player_update" of
// it, is not announced twice, and leaves only once it was there. At the end of a run the players it
// holds are compared with those its area of interest should hold.
#include "common/json_util.h"

#include <cstddef>
#include <mutex>
#include <set>
#include <string>

namespace vd::bench {

class AreaCheck {
public:
    // The bot's own character, once created (before it enters): left out of what it is shown.
    void set_own_id(long long id);

    // Every message the bot receives (on its receive thread).
    void on_message(const Json& m);

    struct Result {
        std::size_t snapshots = 0, spawns = 0, despawns = 0, updates = 0;
        std::size_t faults = 0;  // updates of players not shown, double spawns, stray despawns, bare records
        std::string first_fault;
        std::set<long long> shown;
    };
    Result result() const;

private:
    void _fault(const std::string& what);

    long long own_id_ = 0;
    mutable std::mutex mutex_;
    Result r_;
};

}  // namespace vd::bench
