#include "gfx/window.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "common/print_line.h"
#include "core/config.h"

namespace vd {
namespace {

SDL_Window* open_window(int w, int h, bool full_screen, const std::string& caption) {
    Uint32 flags = full_screen ? SDL_WINDOW_FULLSCREEN : 0;
    SDL_Window* win = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       w, h, flags | SDL_WINDOW_SHOWN);
    if (!win) print_line(std::string("[!] Could not open the window: ") + SDL_GetError());
    return win;
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool is_opengl(const std::string& renderer_name) { return renderer_name.rfind("opengl", 0) == 0; }

// The GL renderer string of the current context (an OpenGL renderer was just made).
std::string gl_renderer_string() {
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned GL_RENDERER_NAME = 0x1F01;
    auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* text = get_string ? get_string(GL_RENDERER_NAME) : nullptr;
    return text ? reinterpret_cast<const char*>(text) : "";
}

// Whether the machine has a GPU renderer. A GL renderer is made for a small hidden window and looked
// at only where a GPU device is present: making one elsewhere loads a software GL driver (llvmpipe:
// LLVM and Mesa, some 50 MB of pages and most of a start-up) just to refuse it. `found` names what
// decided, either way.
bool gpu_renderer_present(std::string& found) {
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver.empty() || driver == "dummy" || driver == "offscreen") {
        found = "no display (" + (driver.empty() ? std::string("none") : driver) + ")";
        return false;
    }
    if (!Window::gpu_device_present(found)) return false;
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_HIDDEN);
    if (!probe) {
        found = "no probe window";
        return false;
    }
    bool gpu = false;
    if (SDL_Renderer* renderer = SDL_CreateRenderer(probe, -1, SDL_RENDERER_ACCELERATED)) {
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer, &info);
        const std::string name = info.name ? info.name : "";
        const std::string gl = is_opengl(name) ? gl_renderer_string() : "";
        gpu = Window::is_gpu_renderer(name, (info.flags & SDL_RENDERER_ACCELERATED) != 0, gl);
        found = gl.empty() ? name : name + ": " + gl;
        SDL_DestroyRenderer(renderer);
    } else {
        found = "no accelerated renderer";
    }
    SDL_DestroyWindow(probe);
    return gpu;
}

}  // namespace

bool Window::is_gpu_renderer(const std::string& name, bool accelerated, const std::string& gl_renderer) {
    if (!accelerated || name.empty() || name == "software") return false;
    if (!is_opengl(name)) return true;
    const std::string gl = lower(gl_renderer);
    if (gl.empty()) return false;
    for (const char* processor : {"llvmpipe", "softpipe", "software", "swrast", "swr "})
        if (gl.find(processor) != std::string::npos) return false;
    return true;
}

bool Window::gpu_device_present(std::string& found) {
    // Mesa's own switch for software GL, and SDL's hint for a driver that draws on the processor.
    const char* forced = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    if (forced && *forced && std::string(forced) != "0") {
        found = "software GL asked for (LIBGL_ALWAYS_SOFTWARE)";
        return false;
    }
    const char* render_driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (render_driver && lower(render_driver) == "software") {
        found = "software renderer asked for (SDL_RENDER_DRIVER)";
        return false;
    }
    // Every GPU driver of Linux (the proprietary NVIDIA one with its DRM module too) offers its
    // device as a DRM node; a machine without one has only software GL.
    const char* hinted = SDL_GetHint(GPU_DEVICES_HINT);
    const std::string folder = hinted && *hinted ? hinted : "/dev/dri";
    if (gpu_device_in(folder).empty()) {
        found = "no GPU device in " + folder;
        return false;
    }
    return true;
}

std::string Window::gpu_device_in(const std::string& folder) {
    std::error_code error;
    std::string best;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0)
            if (best.empty() || name < best) best = name;
    }
    return best;
}

Window::Window(int w, int h, bool full_screen, const std::string& caption) : caption_(caption) {
    const std::string setting = lower(config().PRESENT_PATH);
    std::string found;
    const bool want_renderer = setting == "renderer" || (setting != "framebuffer" && gpu_renderer_present(found));
    // Without it, SDL would put a GL texture behind the framebuffer, which without a GPU costs
    // the processor more than the framebuffer itself.
    if (!want_renderer) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    window_.reset(open_window(w, h, full_screen, caption));
    if (want_renderer && window_ && open_renderer(setting != "renderer")) path_ = Path::renderer;
    if (!window_) return;
    if (path_ == Path::renderer) {
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer_.get(), &info);
        path_line_ = std::string("[Window] Frames go through the renderer: ") + (info.name ? info.name : "?") +
                     (found.empty() ? "" : " (" + found + ")");
    } else {
        path_line_ = "[Window] Frames go through the window framebuffer" + (found.empty() ? "" : " (" + found + ")");
    }
    // Said once, when the window opens on a display; SDL's dummy and offscreen drivers have none.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver != "dummy" && driver != "offscreen") print_line(path_line_);
}

Window::~Window() { close_renderer(); }

bool Window::open_renderer(bool accelerated_only) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_ACCELERATED);
    if (!renderer && !accelerated_only) renderer = SDL_CreateRenderer(window_.get(), -1, 0);
    if (!renderer) {
        print_line(std::string("[!] No renderer for the window: ") + SDL_GetError());
        return false;
    }
    renderer_.reset(renderer);
    return true;
}

void Window::close_renderer() {
    world_texture_.reset();
    window_texture_.reset();
    back_.reset();
    renderer_.reset();
}

void Window::set_mode(int w, int h, bool full_screen) {
    close_renderer();
    window_.reset();
    window_.reset(open_window(w, h, full_screen, caption_));
    if (path_ == Path::renderer && window_ && !open_renderer(false)) {
        // The window stays usable through its framebuffer.
        path_ = Path::framebuffer;
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
}

bool Window::texture_fits(const TexturePtr& texture, int w, int h) const {
    int tw = 0, th = 0;
    return texture && SDL_QueryTexture(texture.get(), nullptr, nullptr, &tw, &th) == 0 && tw == w && th == h;
}

SDL_Surface* Window::surface() {
    if (!window_) return nullptr;
    if (path_ == Path::framebuffer) return SDL_GetWindowSurface(window_.get());
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_.get(), &w, &h) != 0 || w <= 0 || h <= 0) return nullptr;
    if (!back_ || back_->w != w || back_->h != h) {
        // XRGB, as a window's framebuffer keeps its pixels.
        back_.reset(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888));
        window_texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h));
        if (window_texture_) SDL_SetTextureBlendMode(window_texture_.get(), SDL_BLENDMODE_NONE);
    }
    return back_.get();
}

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
    if (!window_) return;
    if (path_ == Path::framebuffer) {
        SDL_UpdateWindowSurface(window_.get());
        return;
    }
    if (!back_ || !window_texture_) return;
    SDL_UpdateTexture(window_texture_.get(), nullptr, back_->pixels, back_->pitch);
    SDL_RenderCopy(renderer_.get(), window_texture_.get(), nullptr, nullptr);
    SDL_RenderPresent(renderer_.get());
}

bool Window::present_scaled(const SDL_Surface* world, const SDL_Rect& box) {
    if (path_ != Path::renderer || !window_ || !world || world->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
    if (!texture_fits(world_texture_, world->w, world->h)) {
        world_texture_.reset(
            SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, world->w, world->h));
        if (!world_texture_) return false;
        SDL_SetTextureBlendMode(world_texture_.get(), SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(world_texture_.get(), SDL_ScaleModeNearest);
    }
    if (SDL_UpdateTexture(world_texture_.get(), nullptr, world->pixels, world->pitch) != 0) return false;
    SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
    SDL_RenderClear(renderer_.get());
    SDL_RenderCopy(renderer_.get(), world_texture_.get(), nullptr, &box);
    SDL_RenderPresent(renderer_.get());
    return true;
}

}  // namespace vd
