#include "server/db/lease_store.h"

namespace vd {

bool LeaseStore::take(long long character_id, const std::string& owner, double now) {
    auto st = db_.prepare(
        "INSERT INTO character_leases (character_id, owner, expires_at) VALUES (?1, ?2, ?3) "
        "ON CONFLICT (character_id) DO UPDATE SET owner = excluded.owner, expires_at = excluded.expires_at "
        "WHERE character_leases.owner = excluded.owner OR character_leases.expires_at < ?4");
    st.bind(1, character_id).bind(2, owner).bind(3, now + LEASE_SECONDS).bind(4, now);
    st.run();
    return db_.changes() > 0;
}

void LeaseStore::renew(const std::vector<long long>& character_ids, const std::string& owner, double now) {
    for (long long id : character_ids) take(id, owner, now);
}

void LeaseStore::release(long long character_id, const std::string& owner) {
    auto st = db_.prepare("DELETE FROM character_leases WHERE character_id = ?1 AND owner = ?2");
    st.bind(1, character_id).bind(2, owner);
    st.run();
}

std::optional<std::string> LeaseStore::holder(long long character_id, double now) {
    auto st = db_.prepare("SELECT owner FROM character_leases WHERE character_id = ?1 AND expires_at >= ?2");
    st.bind(1, character_id).bind(2, now);
    if (!st.step()) return std::nullopt;
    return st.column_text(0);
}

std::optional<LeaseHolder> LeaseStore::holder_by_name(const std::string& name, double now) {
    auto st = db_.prepare(
        "SELECT l.owner, c.id, c.name FROM characters c JOIN character_leases l ON l.character_id = c.id "
        "WHERE c.name = ?1 AND l.expires_at >= ?2");
    st.bind(1, name).bind(2, now);
    if (!st.step()) return std::nullopt;
    return LeaseHolder{st.column_text(0), st.column_int(1), st.column_text(2)};
}

void LeaseStore::clear_all() { db_.prepare("DELETE FROM character_leases").run(); }

}  // namespace vd
