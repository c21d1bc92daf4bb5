/*
 * Reads the cluster settings that scripts/cluster exports as environment variables, and makes and
 * removes throwaway databases for the store tests. Every getter goes through required, so a run
 * outside the script throws with a message saying how to run it. PostgreSQL databases are created
 * and dropped over a short admin connection; SQLite ones are files in their own temporary folder.
 */
#include "cluster_env.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <stdexcept>

namespace vd::test {

namespace {

std::string required(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value)
        throw std::runtime_error(std::string(name) +
                                 " is not set: this test needs PostgreSQL and HAProxy; run it through scripts/cluster "
                                 "(ctest -R cluster_and_stores does)");
    return value;
}

// Runs one statement on the server's postgres database; only a reply of PGRES_COMMAND_OK, as
// CREATE and DROP DATABASE give, counts as success.
void admin(const std::string& sql) {
    const std::string uri = "postgresql://valdrenn@" + required("VALDRENN_PG_SERVER") + "/postgres";
    PGconn* conn = PQconnectdb(uri.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        std::string reason = PQerrorMessage(conn);
        PQfinish(conn);
        throw std::runtime_error("cannot reach the cluster's PostgreSQL: " + reason);
    }
    PGresult* result = PQexec(conn, sql.c_str());
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    // Copied before PQfinish, which frees the connection that owns the message.
    std::string reason = PQerrorMessage(conn);
    PQclear(result);
    PQfinish(conn);
    if (!ok) throw std::runtime_error(sql + ": " + reason);
}

std::string unique_suffix() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    // The counter keeps suffixes apart within one process, the random part across parallel test
    // processes.
    return std::to_string(rd() % 1000000) + "_" + std::to_string(++counter);
}

}  // namespace

std::string fresh_database(const std::string& engine) {
    if (engine == "sqlite") {
        const auto dir = std::filesystem::temp_directory_path() / ("valdrenn_store_" + unique_suffix());
        std::filesystem::create_directories(dir);
        return (dir / "valdrenn.db").string();
    }
    const std::string name = "store_" + unique_suffix();
    admin("CREATE DATABASE " + name);
    return "postgresql://valdrenn@" + required("VALDRENN_PG_SERVER") + "/" + name;
}

void drop_database(const std::string& engine, const std::string& where) {
    if (engine == "sqlite") {
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::path(where).parent_path(), ec);
        return;
    }
    // The name after the URI's last slash; only names starting with store_, as fresh_database
    // makes them, are ever dropped.
    const std::string name = where.substr(where.rfind('/') + 1);
    if (name.rfind("store_", 0) == 0) admin("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
}

std::string cluster_database() { return required("VALDRENN_PG_URI"); }

unsigned short cluster_front_port() { return static_cast<unsigned short>(std::stoi(required("VALDRENN_CLUSTER_FRONT"))); }

std::vector<ClusterServer> cluster_servers() {
    std::vector<ClusterServer> servers;
    // Comma-separated port:pid pairs: "7001:41,7002:42" gives port 7001 with pid 41 and port 7002
    // with pid 42.
    std::stringstream list(required("VALDRENN_CLUSTER_SERVERS"));
    std::string item;
    while (std::getline(list, item, ',')) {
        const auto colon = item.find(':');
        servers.push_back(ClusterServer{static_cast<unsigned short>(std::stoi(item.substr(0, colon))),
                                        static_cast<pid_t>(std::stol(item.substr(colon + 1)))});
    }
    return servers;
}

double unix_now() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace vd::test
