#pragma once
// Which server holds a character in its world. A server takes a character's lease when it enters
// the world, renews its leases every few seconds and gives one back when the character leaves; a
// lease not renewed for LEASE_SECONDS (its server died) is free again. Times are seconds of the
// Unix clock, read by each server from its own clock.
#include "server/db/database.h"

#include <optional>
#include <string>
#include <vector>

namespace vd {

struct LeaseHolder {
    std::string owner;
    long long character_id = 0;
    std::string name;  // the character's name as it was created
};

class LeaseStore {
public:
    static constexpr double LEASE_SECONDS = 10.0;

    explicit LeaseStore(Database& db) : db_(db) {}

    // Takes the lease for `owner` when it is free, expired or already this owner's.
    bool take(long long character_id, const std::string& owner, double now);
    // Renews the owner's leases of these characters (taking back any that expired meanwhile).
    void renew(const std::vector<long long>& character_ids, const std::string& owner, double now);
    // Gives the lease back, when the owner holds it.
    void release(long long character_id, const std::string& owner);
    // The live holder of the character's lease, or nothing.
    std::optional<std::string> holder(long long character_id, double now);
    // The live holder of the lease of the character with that name (letter case aside).
    std::optional<LeaseHolder> holder_by_name(const std::string& name, double now);
    // Drops every lease: for a database only one server uses (a SQLite file).
    void clear_all();

private:
    Database& db_;
};

}  // namespace vd
