#pragma once
// The one game window. Screens ask it for the current surface each frame, since the settings
// screen re-creates it.
//
// Frames reach the screen one of two ways, chosen once when the window opens: through the
// window's framebuffer (the surface is the window's own pixels), or, where the machine has a GPU
// renderer, through an SDL renderer: the surface is then a picture of the window's size uploaded
// to a streaming texture, and a picture of another size (the game's world) can be handed over
// whole for the GPU to scale into the window. The configuration's PRESENT_PATH forces either.
#include <SDL.h>

#include <memory>
#include <string>

#include "gfx/surface.h"

namespace vd {

class Window {
public:
    enum class Path { framebuffer, renderer };

    // Opens the window; the path follows config().PRESENT_PATH ("auto", "renderer",
    // "framebuffer") and is printed once, when the window opens on a display.
    Window(int w, int h, bool full_screen, const std::string& caption);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Re-creates the window at the new size and mode, keeping the caption and the path.
    void set_mode(int w, int h, bool full_screen);
    SDL_Surface* surface();
    int width() const;
    int height() const;
    void present();
    // Shows `world` (ARGB8888) scaled into `box` of a black window, by the GPU; false on the
    // framebuffer path, where the caller scales it into surface() and presents.
    bool present_scaled(const SDL_Surface* world, const SDL_Rect& box);
    Path path() const { return path_; }
    // The line that names the path, printed when the window opened on a display.
    const std::string& path_line() const { return path_line_; }
    SDL_Window* get() const { return window_.get(); }

    // The path "auto" takes for a renderer of that name (as SDL names it) and, for OpenGL
    // renderers, the GL renderer string: a renderer that draws on the processor is no GPU.
    static bool is_gpu_renderer(const std::string& name, bool accelerated, const std::string& gl_renderer);
    // Whether "auto" may look for a GPU renderer at all, asked before any GL context is made (making
    // one loads a GL driver, and without a GPU that is a software one): no when software GL is asked
    // for (LIBGL_ALWAYS_SOFTWARE, SDL_RENDER_DRIVER=software) or no GPU device node is present.
    // `found` says why not.
    static bool gpu_device_present(std::string& found);
    // The first GPU device node (DRM "renderD*" or "card*") in `folder`; empty when none.
    static std::string gpu_device_in(const std::string& folder);
    // The folder of GPU device nodes to look in, /dev/dri by default (tests name another).
    static constexpr const char* GPU_DEVICES_HINT = "VALDRENN_GPU_DEVICES";

private:
    struct WindowDeleter {
        void operator()(SDL_Window* w) const noexcept { SDL_DestroyWindow(w); }
    };
    struct RendererDeleter {
        void operator()(SDL_Renderer* r) const noexcept { SDL_DestroyRenderer(r); }
    };
    struct TextureDeleter {
        void operator()(SDL_Texture* t) const noexcept { SDL_DestroyTexture(t); }
    };
    using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;

    bool open_renderer(bool accelerated_only);
    void close_renderer();
    bool texture_fits(const TexturePtr& texture, int w, int h) const;

    // Declared first, destroyed last: the renderer and its textures go before their window.
    std::unique_ptr<SDL_Window, WindowDeleter> window_;
    std::string caption_;
    Path path_ = Path::framebuffer;
    std::string path_line_;
    std::unique_ptr<SDL_Renderer, RendererDeleter> renderer_;
    TexturePtr window_texture_;  // the surface's pixels, uploaded each frame
    TexturePtr world_texture_;   // a picture the GPU scales into the window
    SurfacePtr back_;            // the surface screens draw on, on the renderer path
};

}  // namespace vd
