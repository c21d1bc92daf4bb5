/*
 * Puts a Tapped wrapper in front of the client's message handler; it calls that handler, then
 * raises the shared count to any marker number seen, which wait_marker compares with the markers
 * handed out.
 */
#include "hostile_screens/handler_tap.h"

namespace vd::test {
namespace {
constexpr const char* MARKER = "hostile_marker_";
}

HandlerTap::HandlerTap(GameClient& client) { ensure(client); }

void HandlerTap::ensure(GameClient& client) {
    const MessageHandler current = client.on_message();
    // A handler that is already a Tapped is not wrapped a second time.
    if (current.target<Tapped>()) return;
    client.set_on_message(Tapped{current, state_});
}

void HandlerTap::Tapped::operator()(const Message& m) const {
    if (below) below(m);
    const std::string action = string_or(m, "action", "");
    if (action.rfind(MARKER, 0) != 0) return;
    // The number after the prefix; a marker only ever raises the count.
    const long n = std::strtol(action.c_str() + std::char_traits<char>::length(MARKER), nullptr, 10);
    std::lock_guard lock(state->mutex);
    if (n > state->seen) state->seen = n;
    state->seen_cv.notify_all();
}

std::string HandlerTap::next_marker() {
    ++issued_;
    return Json{{"action", MARKER + std::to_string(issued_)}}.dump();
}

bool HandlerTap::wait_marker(double seconds) {
    std::unique_lock lock(state_->mutex);
    return state_->seen_cv.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return state_->seen >= issued_; });
}

}  // namespace vd::test
