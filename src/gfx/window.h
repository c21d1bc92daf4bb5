#pragma once
// The one game window. Screens ask it for the current surface each frame, since the settings
// screen re-creates it.
#include <SDL.h>

#include <memory>
#include <string>

namespace vd {

class Window {
public:
    Window(int w, int h, bool full_screen, const std::string& caption);
    // Re-creates the window at the new size and mode, keeping the caption.
    void set_mode(int w, int h, bool full_screen);
    SDL_Surface* surface();
    int width() const;
    int height() const;
    void present();
    SDL_Window* get() const { return window_.get(); }

private:
    struct Deleter {
        void operator()(SDL_Window* w) const noexcept { SDL_DestroyWindow(w); }
    };
    std::unique_ptr<SDL_Window, Deleter> window_;
    std::string caption_;
};

}  // namespace vd
