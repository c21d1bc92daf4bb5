#include "gfx/window.h"

#include "common/print_line.h"

namespace vd {
namespace {
SDL_Window* open_window(int w, int h, bool full_screen, const std::string& caption) {
    Uint32 flags = full_screen ? SDL_WINDOW_FULLSCREEN : 0;
    SDL_Window* win = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       w, h, flags | SDL_WINDOW_SHOWN);
    if (!win) print_line(std::string("[!] Could not open the window: ") + SDL_GetError());
    return win;
}
}  // namespace

Window::Window(int w, int h, bool full_screen, const std::string& caption)
    : window_(open_window(w, h, full_screen, caption)), caption_(caption) {}

void Window::set_mode(int w, int h, bool full_screen) {
    window_.reset();
    window_.reset(open_window(w, h, full_screen, caption_));
}

SDL_Surface* Window::surface() { return window_ ? SDL_GetWindowSurface(window_.get()) : nullptr; }

int Window::width() const {
    int w = 0, h = 0;
    if (window_) SDL_GetWindowSize(window_.get(), &w, &h);
    return w;
}

int Window::height() const {
    int w = 0, h = 0;
    if (window_) SDL_GetWindowSize(window_.get(), &w, &h);
    return h;
}

void Window::present() {
    if (window_) SDL_UpdateWindowSurface(window_.get());
}

}  // namespace vd
