#pragma once
// A tap behind the message handler installed on a connection: every message goes to that handler
// first, then the tap notes the markers among them. A marker is a message of an action no screen
// knows; once the tap has seen it, every line the server sent before it has been received, framed,
// parsed, queued and handed to the screens' handlers.
#include "network/game_client.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace vd::test {

class HandlerTap {
public:
    // Wraps the handler installed on `client` now (the login screen's, as at start-up).
    explicit HandlerTap(GameClient& client);
    // Wraps the installed handler again when a screen has put in one of its own since (the login
    // screen does so each time it is shown); a handler already wrapped is left alone.
    void ensure(GameClient& client);

    // The line of the next marker (without its line feed).
    std::string next_marker();
    // Waits until the last marker handed out has been seen; false after `seconds`.
    bool wait_marker(double seconds = 30);

private:
    struct State {
        std::mutex mutex;
        std::condition_variable seen_cv;
        long seen = 0;
    };
    struct Tapped {
        MessageHandler below;
        std::shared_ptr<State> state;
        void operator()(const Message& m) const;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
    long issued_ = 0;
};

}  // namespace vd::test
