/*
 * Routes SDL input, server chat messages and frame time into the chat line, the log and the speech
 * bubbles, and sends finished lines out through the send callback. While the line is closed,
 * handle_event takes only the open key. While it is open, the wheel and the page keys scroll the
 * log and every other key or text event goes to the line. handle_message checks an incoming
 * message, then prints it, logs it and, for map talk, shows a bubble. The bubbles and the panel
 * both draw with the view's font.
 */
#include "chat/chat.h"

#include "common/chat_text.h"
#include "common/print_line.h"

namespace vd {

Chat::Chat(Send send, Json own_id, FallbackFont font)
    : send_(std::move(send)), own_id_(std::move(own_id)), view_(std::move(font)) {}

void Chat::set_enabled(bool on) {
    enabled_ = on;
    // Closing hands the keys back to the game; the typed text stays until the next open() clears
    // it.
    if (!on) line_.close();
}

bool Chat::handle_event(const SDL_Event& event, bool may_open) {
    if (!enabled_) return false;
    if (!line_.is_open()) {
        // Auto-repeated presses never open the line, and a bound open_key_ replaces both default
        // keys.
        const bool open_key = event.type == SDL_KEYDOWN && event.key.repeat == 0 &&
                              (open_key_ ? open_key_(event)
                                         : event.key.keysym.sym == OPEN_KEY || event.key.keysym.sym == SDLK_KP_ENTER);
        // When a window or overlay has the keyboard, the open key is left to the game.
        if (!open_key || !may_open) return false;
        line_.open();
        // Without this, SDL sends no SDL_TEXTINPUT events for the line to insert.
        SDL_StartTextInput();
        return true;
    }
    switch (event.type) {
        case SDL_MOUSEWHEEL:
            // A positive wheel y moves the view back in time.
            log_.scroll(event.wheel.y);
            return true;
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_PAGEUP) {
                log_.scroll(PAGE);
                return true;
            }
            if (event.key.keysym.sym == SDLK_PAGEDOWN) {
                log_.scroll(-PAGE);
                return true;
            }
            // Both Enter (send) and Escape (close) end up here, and either way the view snaps back
            // to the newest entry.
            if (line_.handle_event(event) != ChatLine::Result::none) {
                _send_line();
                log_.scroll_to_newest();
            }
            return true;
        case SDL_TEXTINPUT:
            line_.handle_event(event);
            return true;
        // Key-ups and IME composition events are swallowed too, so the game never sees half of a
        // keystroke.
        case SDL_KEYUP:
        case SDL_TEXTEDITING:
            return true;
        default:
            return false;
    }
}

void Chat::_send_line() {
    // Escape left the line empty; an empty or blank line is not sent.
    const std::string text = ChatText::clean(line_.take());
    if (text.empty()) return;
    // The server receives {"action": "chat", "data": {"text": ...}}.
    send_(Json{{"action", "chat"}, {"data", {{"text", text}}}});
}

void Chat::handle_message(const Json& message) {
    std::string problem;
    std::optional<ChatMessage> chat = ChatMessage::read(message, problem);
    if (!chat) {
        print_line("[Chat] Skipped a chat message: " + problem);
        return;
    }
    print_line(chat->printed());
    // Whispers, notices and map talk without a speaker id only reach the log.
    if (chat->kind == ChatKind::map && !chat->from_id.is_null()) bubbles_.say(chat->from_id, chat->text);
    // The bubble got its own copy of the text above, so the message can be moved now.
    log_.add(std::move(*chat));
}

void Chat::update(double dt) {
    log_.update(dt);
    bubbles_.update(dt);
}

void Chat::draw_bubbles(SDL_Surface* world, int cam_x, int cam_y, const SpeechBubbles::Anchor& anchor) {
    bubbles_.draw(world, cam_x, cam_y, anchor, view_.font());
}

void Chat::draw_panel(SDL_Surface* world, int reserved) { view_.draw(world, log_, line_, own_id_, reserved); }

}  // namespace vd
