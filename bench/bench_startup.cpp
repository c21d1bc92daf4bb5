// Start-up to the first title menu frame: a fresh copy of this program, started with
// VALDRENN_BENCH_STARTUP_CHILD set, brings up the media layer, the audio, the window and the
// title menu (its backdrop and font looked up on a worker meanwhile, as the client does), presents the
// menu's first frame and exits at once. The time is measured from the
// spawn to the child's exit, so loading the program is counted.
#include "bench_registry.h"

#include "app/startup_prefetch.h"
#include "audio/audio_manager.h"
#include "core/resource_path.h"
#include "core/config.h"
#include "gfx/media.h"
#include "gfx/window.h"
#include "ui/menu.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern char** environ;

namespace {

constexpr const char* CHILD_FLAG = "VALDRENN_BENCH_STARTUP_CHILD";

// Runs in the child, before main: the client's start-up without the connection attempt.
const bool startup_child = [] {
    if (!std::getenv(CHILD_FLAG)) return false;
    int code = 1;
    {
        vd::StartupPrefetch prefetch(vd::get_asset_path(vd::Menu::BACKDROP), vd::config().FONT_NAME);
        vd::MediaLayer media;
        vd::AudioManager audio;
        audio.set_music_volume(vd::config().Music_Volume);
        audio.play_music("background_menu");
        vd::Window window(vd::config().SCREEN_WIDTH, vd::config().SCREEN_HEIGHT, false, "Valdrenn");
        if (window.get()) {
            vd::Menu menu(window, audio, prefetch.take_backdrop(nullptr));
            menu.draw();
            window.present();
            code = 0;
        }
        std::_Exit(code);  // the first frame is shown: nothing else is measured
    }
}();

std::string self_path() {
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

VD_BENCH(startup) {
    (void)startup_child;
    const std::string self = self_path();
    if (self.empty()) return {};
    ::setenv(CHILD_FLAG, "1", 1);
    char* argv[] = {const_cast<char*>(self.c_str()), nullptr};
    const double start = vd::bench::now_ms();
    pid_t pid = 0;
    const int failed = ::posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ);
    ::unsetenv(CHILD_FLAG);
    if (failed) return {};
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double elapsed = vd::bench::now_ms() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    return {{"startup_ms", elapsed, "ms"}};
}
