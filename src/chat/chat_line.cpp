/*
 * Edits a UTF-8 line whose cursor is a byte offset. text_, cursor_ and characters_ (a count of
 * code points) are kept in step by every edit. handle_event sends text input to insert, the paste
 * shortcuts to the clipboard, and every other key to _key. Backspace, Delete and the arrow keys
 * move over whole characters by skipping continuation bytes. After a send, the caller gets the
 * text with take().
 */
#include "chat/chat_line.h"

#include "common/chat_text.h"
#include "common/utf8.h"

#include <memory>

namespace vd {

namespace {
// A UTF-8 continuation byte has the form 10xxxxxx; for example, 0xA9 & 0xC0 == 0x80.
bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

// Every opening starts with an empty line and the cursor at 0.
void ChatLine::open() {
    open_ = true;
    text_.clear();
    cursor_ = 0;
    characters_ = 0;
}

// The text is kept here; only open(), Escape or take() clear it.
void ChatLine::close() { open_ = false; }

ChatLine::Result ChatLine::handle_event(const SDL_Event& event) {
    if (!open_) return Result::none;
    if (event.type == SDL_TEXTINPUT) {
        insert(event.text.text);
        return Result::none;
    }
    if (event.type != SDL_KEYDOWN) return Result::none;
    const SDL_Keysym& k = event.key.keysym;
    // The modifier masks cover both the left and the right key, and other modifiers may be held as
    // well.
    if ((k.sym == SDLK_v && (k.mod & KMOD_CTRL)) || (k.sym == SDLK_INSERT && (k.mod & KMOD_SHIFT))) {
        _paste_clipboard();
        return Result::none;
    }
    return _key(k.sym);
}

void ChatLine::_paste_clipboard() {
    if (!SDL_HasClipboardText()) return;
    char* text = SDL_GetClipboardText();  // an empty string when there is none
    if (!text) return;
    // SDL allocates the string, so it must be released with SDL_free, which the unique_ptr does
    // even if paste throws.
    const std::unique_ptr<char, decltype(&SDL_free)> owned(text, SDL_free);
    paste(owned.get());
}

void ChatLine::paste(std::string_view pasted) {
    // The byte cap is applied before anything is decoded; insert then trims further to the
    // character limit.
    std::string flat(pasted.substr(0, MAX_PASTE_BYTES));
    // Tabs and line breaks turn into spaces so the paste stays one line; for example, "a\r\nb"
    // becomes "a  b".
    for (char& c : flat)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    insert(flat);
}

ChatLine::Result ChatLine::_key(SDL_Keycode key) {
    switch (key) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            // The text stays in the line for the caller to take().
            open_ = false;
            return Result::send;
        case SDLK_ESCAPE:
            open_ = false;
            text_.clear();
            cursor_ = 0;
            characters_ = 0;
            return Result::close;
        case SDLK_BACKSPACE:
            if (cursor_ > 0) {
                // from is the first byte of the character before the cursor, so a two-byte "é" is
                // erased whole.
                const std::size_t from = _previous(cursor_);
                text_.erase(from, cursor_ - from);
                cursor_ = from;
                --characters_;
            }
            break;
        case SDLK_DELETE:
            // With the cursor at the end there is nothing to delete and the count is unchanged.
            if (cursor_ < text_.size()) {
                text_.erase(cursor_, _next(cursor_) - cursor_);
                --characters_;
            }
            break;
        case SDLK_LEFT:
            // _previous and _next clamp at 0 and at the end, so the arrow keys can never leave the
            // text.
            cursor_ = _previous(cursor_);
            break;
        case SDLK_RIGHT:
            cursor_ = _next(cursor_);
            break;
        case SDLK_HOME:
            cursor_ = 0;
            break;
        case SDLK_END:
            cursor_ = text_.size();
            break;
        default:
            break;
    }
    return Result::none;
}

void ChatLine::insert(std::string_view typed) {
    std::string accepted;
    // Decoding stops once the cap is reached, and the rest of the input is dropped.
    for (std::size_t pos = 0; pos < typed.size() && characters_ < ChatText::MAX_CHARACTERS;) {
        const char32_t c = Utf8::next_or_replacement(typed, pos);
        // next_or_replacement has already moved pos on, so continue simply drops the removed
        // character without counting it.
        if (ChatText::removed(c)) continue;
        Utf8::append(accepted, c);
        ++characters_;
    }
    // The accepted text goes in as one block, and the cursor lands just after it.
    text_.insert(cursor_, accepted);
    cursor_ += accepted.size();
}

std::string ChatLine::take() {
    // A moved-from string is left valid but unspecified, hence the clear().
    std::string text = std::move(text_);
    text_.clear();
    cursor_ = 0;
    characters_ = 0;
    return text;
}

std::size_t ChatLine::_previous(std::size_t pos) const {
    if (pos == 0) return 0;
    --pos;
    while (pos > 0 && continuation(text_[pos])) --pos;
    return pos;
}

std::size_t ChatLine::_next(std::size_t pos) const {
    // A position at or past the end clamps to text_.size().
    if (pos >= text_.size()) return text_.size();
    ++pos;
    while (pos < text_.size() && continuation(text_[pos])) ++pos;
    return pos;
}

}  // namespace vd
