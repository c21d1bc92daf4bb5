#include "app/signal_watcher.h"

#include "common/print_line.h"

#include <SDL.h>
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vd {

namespace {

sigset_t ending_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

}  // namespace

SignalWatcher::SignalWatcher() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const sigset_t set = ending_signals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    thread_ = std::thread([this] { _watch(); });
}

SignalWatcher::~SignalWatcher() {
    stopping_ = true;
    pthread_kill(thread_.native_handle(), SIGTERM);
    thread_.join();
}

void SignalWatcher::_watch() {
    const sigset_t set = ending_signals();
    int signal = 0;
    while (sigwait(&set, &signal) != 0) {
    }
    if (stopping_) return;
    // Everything worth keeping is on disk already (the configuration is written when it changes)
    // or on the server, which saves a character when its connection closes: the process ends here.
    print_line(std::string("[App] Ending on ") + (signal == SIGTERM ? "SIGTERM" : "SIGINT"));
    std::fflush(stdout);
    std::_Exit(0);
}

}  // namespace vd
