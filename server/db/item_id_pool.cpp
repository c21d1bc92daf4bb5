#include "server/db/item_id_pool.h"

namespace vd {

std::optional<long long> ItemIdPool::take() {
    std::lock_guard lock(mutex_);
    if (ids_.empty()) return std::nullopt;
    const long long id = ids_.front();
    ids_.pop_front();
    return id;
}

void ItemIdPool::add(const std::vector<long long>& ids) {
    std::lock_guard lock(mutex_);
    ids_.insert(ids_.end(), ids.begin(), ids.end());
    refilling_ = false;
}

bool ItemIdPool::wants_refill() {
    std::lock_guard lock(mutex_);
    if (refilling_ || ids_.size() >= LOW) return false;
    refilling_ = true;
    return true;
}

std::size_t ItemIdPool::size() const {
    std::lock_guard lock(mutex_);
    return ids_.size();
}

}  // namespace vd
