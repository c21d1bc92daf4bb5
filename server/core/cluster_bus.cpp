/*
 * Carries JSON messages between servers over PostgreSQL notifications on one fixed channel, using
 * a connection of its own. publish sends from any thread. A background thread waits on the
 * connection's socket, reconnects when the connection drops, and passes each parsed object to
 * deliver. One mutex guards the connection; it is held only while the connection is used, never
 * while waiting or delivering.
 */
#include "server/core/cluster_bus.h"

#include "common/print_line.h"
#include "server/db/database.h"

#include <chrono>
#include <poll.h>

namespace vd {

namespace {
constexpr const char* CHANNEL = "valdrenn_cluster";
void ignore_notice(void*, const char*) {}
}  // namespace

ClusterBus::ClusterBus(const std::string& uri, std::function<void(Json)> deliver)
    : uri_(uri), deliver_(std::move(deliver)) {
    if (!_connect()) {
        // A null connection means libpq could not allocate one; trailing newlines are stripped
        // from the libpq message.
        std::string reason = conn_ ? PQerrorMessage(conn_) : "out of memory";
        while (!reason.empty() && reason.back() == '\n') reason.pop_back();
        PQfinish(conn_);
        throw DbError("cannot connect to " + Database::printable(uri) + ": " + reason);
    }
    // The thread starts only after the connection is made and listening, so a constructor that
    // throws leaves no thread behind.
    thread_ = std::thread([this] { _listen(); });
}

ClusterBus::~ClusterBus() {
    // The loop sees stop_ within one poll (200 ms) or one retry sleep (500 ms).
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    PQfinish(conn_);
}

bool ClusterBus::_connect() {
    if (conn_) PQfinish(conn_);
    conn_ = PQconnectdb(uri_.c_str());
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) return false;
    PQsetNoticeProcessor(conn_, ignore_notice, nullptr);
    PGresult* result = PQexec(conn_, (std::string("LISTEN ") + CHANNEL).c_str());
    const bool ok = result && PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    return ok;
}

bool ClusterBus::publish(const Json& message) {
    // Invalid UTF-8 is replaced instead of throwing, and the size limit applies to the dumped
    // text.
    const std::string text = message.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (text.size() > MAX_PAYLOAD) return false;
    std::lock_guard lock(mutex_);
    if (PQstatus(conn_) != CONNECTION_OK) return false;
    const char* values[] = {CHANNEL, text.c_str()};
    // The payload is a bound parameter, not spliced into the SQL.
    PGresult* result = PQexecParams(conn_, "SELECT pg_notify($1, $2)", 2, nullptr, values, nullptr, nullptr, 0);
    const bool ok = result && PQresultStatus(result) == PGRES_TUPLES_OK;
    PQclear(result);
    return ok;
}

void ClusterBus::_listen() {
    bool reported = false;
    while (!stop_) {
        int socket = -1;
        {
            std::lock_guard lock(mutex_);
            if (PQstatus(conn_) != CONNECTION_OK) {
                if (!_connect()) {
                    // The loss is reported once per outage; a successful reconnect rearms the
                    // report.
                    if (!reported) print_line("[Server] The connection for messages between servers is lost; retrying");
                    reported = true;
                } else {
                    reported = false;
                }
            }
            if (PQstatus(conn_) == CONNECTION_OK) socket = PQsocket(conn_);
        }
        if (socket < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            continue;
        }
        pollfd fd{socket, POLLIN, 0};
        // Polling without the lock lets publish run in the meantime.
        if (poll(&fd, 1, 200) <= 0) continue;
        std::vector<Json> arrived;
        {
            std::lock_guard lock(mutex_);
            PQconsumeInput(conn_);
            while (PGnotify* n = PQnotifies(conn_)) {
                Json message = Json::parse(n->extra ? n->extra : "", nullptr, false);
                // Payloads that are not JSON objects are dropped.
                if (message.is_object()) arrived.push_back(std::move(message));
                PQfreemem(n);
            }
        }
        for (Json& message : arrived) deliver_(std::move(message));
    }
}

}  // namespace vd
