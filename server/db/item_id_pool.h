#pragma once
// Inventory item ids reserved in the database ahead of use, so that an item put into a bag in play
// has its id at once, before the save writer inserts its row. The ids come from the same counter
// the database's own inserts use: no other server, and no insert of its own, gives them out again.
// Taken on the event loop, refilled by the writer thread.
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace vd {

class ItemIdPool {
public:
    static constexpr int BLOCK = 256;
    // Below this many the pool asks for another block.
    static constexpr std::size_t LOW = BLOCK / 2;

    std::optional<long long> take();
    void add(const std::vector<long long>& ids);
    // Whether a refill should be asked for now (true once until the refill arrives).
    bool wants_refill();
    std::size_t size() const;

private:
    mutable std::mutex mutex_;
    std::deque<long long> ids_;
    bool refilling_ = false;
};

}  // namespace vd
