#pragma once
// Character creation in three steps: a name the server accepts, a gender, and a hair style seen on
// a large preview that can face left or right.
#include "common/json_util.h"
#include "gfx/font.h"
#include "gfx/surface.h"
#include "ui/character_preview.h"
#include "ui/cursor_blink.h"
#include "input/pad_session.h"
#include "ui/frame_hook.h"
#include "ui/message_line.h"
#include "ui/server_wait.h"

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vd {

class GameClient;
class Window;

class CharacterCreation {
public:
    static constexpr std::size_t NAME_LIMIT = 12;
    static constexpr int FONT_PX = 28;
    static constexpr SDL_Color WHITE{255, 255, 255, 255};
    static constexpr SDL_Color ERROR_COLOUR{255, 80, 80, 255};
    static constexpr SDL_Color CHOSEN{255, 255, 0, 255};
    static constexpr SDL_Color OTHER{200, 200, 200, 255};
    // How long the screen shows that it waits for an answer to a name check or a creation before
    // it says that none came (the request itself has no time limit: a late answer still counts).
    static constexpr double ANSWER_PATIENCE = 10.0;

    CharacterCreation(Window& window, GameClient& client);

    // The new character record, or nothing (Escape from the name step, or the window closed).
    std::optional<Json> run();
    void set_frame_hook(FrameHook hook) { frame_hook_ = std::move(hook); }

    // The hair style folders installed under the character art, sorted by name.
    static std::vector<std::string> list_hair_folders();

    void draw();
    const std::string& state() const { return state_; }
    const std::string& name_text() const { return name_text_; }
    const std::string& error_msg() const { return error_msg_; }
    const std::vector<std::string>& hair_folders() const { return hair_folders_; }
    std::size_t hair_index() const { return hair_index_; }
    std::size_t gender_index() const { return gender_index_; }
    const std::string& facing_direction() const { return directions_[facing_index_]; }
    // Waiting for the server's answer, and what is shown meanwhile.
    bool waiting() const { return awaiting_ != Awaiting::nothing; }
    std::string waiting_label() const;
    // The message about a request that got no answer or could not be sent.
    const MessageLine& message() const { return message_; }
    // The lines of the refused name's reason as drawn under the name box.
    std::vector<std::string> error_lines() const;

private:
    // Replies handed over by the receive thread, applied by the frame in arrival order.
    struct Inbox {
        std::mutex mutex;
        std::deque<Json> messages;
    };
    enum class Awaiting { nothing, name_check, creation };
    void _apply_replies();
    // Sends on a worker of the connection and shows the wait until the answer comes.
    void _send(Json message, Awaiting what);
    void _follow_wait();
    // False when the screen is to stop after this frame.
    bool _handle_event(const SDL_Event& e);
    void _send_create();

    Window& window_;
    GameClient& client_;
    FrameHook frame_hook_;
    // Pads move between the fields; typing needs a keyboard, which the screen says.
    PadSession pads_;
    std::shared_ptr<Inbox> inbox_;

    std::string state_ = "name";
    std::string name_text_;
    std::vector<std::string> gender_options_{"Male", "Female"};
    std::size_t gender_index_ = 0;
    std::vector<std::string> hair_folders_;
    std::size_t hair_index_ = 0;
    std::vector<std::string> directions_{"right", "left"};
    std::size_t facing_index_ = 0;
    std::string error_msg_;
    std::optional<Json> created_character_;

    SurfacePtr bg_orig_;
    SurfacePtr background_;
    Font font_;
    SDL_Point drawn_size_{0, 0};
    CursorBlink cursor_;
    CharacterPreview preview_;
    Font message_font_;
    ServerWait wait_;  // the send
    Awaiting awaiting_ = Awaiting::nothing;
    double awaiting_since_ = 0.0;
    MessageLine message_;
};

}  // namespace vd
