// The server tests' fixture (a real server, clients that speak to it) is shared with this program.
#include "server/server_fixture.cpp"
