#pragma once
// What scripts/cluster tells the tests that run inside it: the PostgreSQL server, HAProxy's port and
// the game servers (port and process id). A test run outside the script fails with a message that
// says how to run it.
#include <string>
#include <sys/types.h>
#include <vector>

namespace vd::test {

struct ClusterServer {
    unsigned short port = 0;
    pid_t pid = 0;
};

// "sqlite": a new file in a temporary folder; "postgresql": a new database on the cluster's server.
// Its place for Database (a path or a URI).
std::string fresh_database(const std::string& engine);
void drop_database(const std::string& engine, const std::string& where);

// The game servers' database (VALDRENN_PG_URI).
std::string cluster_database();
unsigned short cluster_front_port();
std::vector<ClusterServer> cluster_servers();

// Seconds of the Unix clock, as the lease table counts them.
double unix_now();

}  // namespace vd::test
