#pragma once
// Talking to the other players: the chat line, the log, the speech bubbles, and the "chat" messages
// to and from a server that announced it speaks them. The game loop hands it events, messages, the
// frame time and the surface; while the chat line is open every key is the chat's.
#include "chat/chat_line.h"
#include "chat/chat_log.h"
#include "chat/chat_view.h"
#include "chat/speech_bubbles.h"

#include <SDL.h>

#include <functional>

namespace vd {

class Chat {
public:
    // The key that opens the chat line (and sends it; the keypad's Enter does the same).
    static constexpr SDL_Keycode OPEN_KEY = SDLK_RETURN;
    // Entries PageUp and PageDown move the log by.
    static constexpr int PAGE = static_cast<int>(ChatLog::SHOWN) - 1;

    using Send = std::function<void(const Json&)>;
    // Whether a key press is the one that opens the chat line.
    using OpenKey = std::function<bool(const SDL_Event&)>;

    Chat(Send send, Json own_id, FallbackFont font);

    // Whether the server speaks chat; until it does, the chat never opens and sends nothing.
    void set_enabled(bool on);
    bool enabled() const { return enabled_; }
    // The chat line is open: keys are the chat's, not the game's.
    bool typing() const { return line_.is_open(); }
    // The key that opens the chat line from now on (the key bindings' "chat"); OPEN_KEY until then.
    void set_open_key(OpenKey open_key) { open_key_ = std::move(open_key); }

    // Takes the event when it is the chat's: every key and text event while the chat line is open
    // (and the mouse wheel, which scrolls the log), and the open key when `may_open` (no window or
    // overlay has the keyboard). False: the event is the game's.
    bool handle_event(const SDL_Event& event, bool may_open);
    // A "chat_message" from the server: printed, logged, and shown in a bubble when said on the map.
    void handle_message(const Json& message);
    void update(double dt);

    void draw_bubbles(SDL_Surface* world, int cam_x, int cam_y, const SpeechBubbles::Anchor& anchor);
    // The log and the line, above the `reserved` pixels at the bottom of the world.
    void draw_panel(SDL_Surface* world, int reserved = 0);

    const ChatLine& line() const { return line_; }
    const ChatLog& log() const { return log_; }
    const SpeechBubbles& bubbles() const { return bubbles_; }

private:
    void _send_line();

    Send send_;
    OpenKey open_key_;
    Json own_id_;
    bool enabled_ = false;
    ChatLine line_;
    ChatLog log_;
    SpeechBubbles bubbles_;
    ChatView view_;
};

}  // namespace vd
