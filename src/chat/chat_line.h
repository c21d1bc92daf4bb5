#pragma once
// The line the player types a chat message into. While it is open it takes every key: the text comes
// from SDL's text input events (so accents and other scripts arrive whole), editing from the keys.
#include <SDL.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace vd {

class ChatLine {
public:
    enum class Result { none, send, close };
    // A paste looks at no more of the clipboard than this (the line holds far fewer characters).
    static constexpr std::size_t MAX_PASTE_BYTES = 64 * 1024;

    bool is_open() const { return open_; }
    void open();
    void close();

    // An event while the line is open. Enter gives `send` (the line is closed, take() holds the
    // text), Escape gives `close`; Backspace, Delete, Left, Right, Home and End edit; Ctrl+V and
    // Shift+Insert paste the clipboard's text.
    Result handle_event(const SDL_Event& event);
    // Inserts typed text at the cursor, without the characters a chat line may not hold, while the
    // line is shorter than MAX_CHARACTERS characters.
    void insert(std::string_view typed);
    // Inserts pasted text: line breaks and tabs become spaces, the rest as typed text.
    void paste(std::string_view pasted);
    // The text, which is left empty.
    std::string take();

    const std::string& text() const { return text_; }
    // The cursor as a byte offset into text(), always on a character boundary.
    std::size_t cursor() const { return cursor_; }

private:
    Result _key(SDL_Keycode key);
    void _paste_clipboard();
    std::size_t _previous(std::size_t pos) const;
    std::size_t _next(std::size_t pos) const;

    std::string text_;
    std::size_t cursor_ = 0;
    std::size_t characters_ = 0;
    bool open_ = false;
};

}  // namespace vd
