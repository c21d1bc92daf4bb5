// The present-path probe on a real X display (Xvfb, which offers no GPU): it must learn that there is
// no GPU without loading a GL driver, since the software one (llvmpipe: LLVM and Mesa) stays mapped
// for the whole run once loaded. Each case runs in a child process, whose shared objects are then
// read from /proc/self/maps.
#include "core/config.h"
#include "gfx/media.h"
#include "gfx/window.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace vd {
namespace {

namespace fs = std::filesystem;

bool on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "";
    for (std::size_t at = 0; at <= rest.size();) {
        std::size_t end = rest.find(':', at);
        if (end == std::string::npos) end = rest.size();
        if (fs::exists(fs::path(rest.substr(at, end - at)) / program)) return true;
        at = end + 1;
    }
    return false;
}

// Xvfb on a display number it picks itself (-displayfd), stopped on destruction.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) name_ = ":" + number;
    }
    ~VirtualDisplay() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

// The shared objects of a GL driver: Mesa's DRI drivers and its gallium library, and LLVM.
std::string gl_driver_in_maps() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        for (const char* object : {"libLLVM", "_dri.so", "libgallium", "swrast"})
            if (line.find(object) != std::string::npos) return line.substr(line.find('/'));
    }
    return "";
}

struct ProbeRun {
    int status = -1;
    std::string output;  // "<path>\n<GL driver object or empty>\n<path line>"
};

// Opens the game's window on `display` in a child process with PRESENT_PATH `setting` and the GPU
// device folder `devices`, and reports the path it took and any GL driver it loaded.
ProbeRun probe_in_child(const std::string& display, const std::string& setting, const std::string& devices) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv(Window::GPU_DEVICES_HINT, devices.c_str(), 1);
        unsetenv("LIBGL_ALWAYS_SOFTWARE");
        unsetenv("SDL_RENDER_DRIVER");
        std::string report;
        {
            MediaLayer media;
            config().PRESENT_PATH = setting;
            Window window(320, 200, false, "probe");
            report = std::string(window.path() == Window::Path::renderer ? "renderer" : "framebuffer") + "\n" +
                     gl_driver_in_maps() + "\n" + window.path_line();
        }
        const bool written = write(fds[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
        close(fds[1]);
        _exit(written ? 0 : 1);
    }
    close(fds[1]);
    ProbeRun run;
    char buffer[512];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    waitpid(pid, &run.status, 0);
    return run;
}

class PresentProbe : public ::testing::Test {
protected:
    void SetUp() override {
        if (!on_path("Xvfb")) GTEST_SKIP() << "no Xvfb";
        display_ = std::make_unique<VirtualDisplay>();
        ASSERT_FALSE(display_->name().empty()) << "Xvfb did not start";
        empty_ = fs::temp_directory_path() / ("valdrenn-no-gpu-" + std::to_string(getpid()));
        fs::create_directories(empty_);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(empty_, ignored);
    }
    std::unique_ptr<VirtualDisplay> display_;
    fs::path empty_;
};

// Without a GPU device "auto" takes the framebuffer and no GL driver comes into the process; forcing
// the renderer on the same display does load one (llvmpipe), which shows that the check can see it.
TEST_F(PresentProbe, WithoutAGpuDeviceNoGlDriverIsLoaded) {
    struct Case {
        const char* setting;
        std::string devices;
        const char* path;
        bool driver_loaded;
    };
    const Case cases[] = {
        {"auto", empty_.string(), "framebuffer", false},
        {"framebuffer", empty_.string(), "framebuffer", false},
        {"renderer", empty_.string(), "renderer", true},
    };
    for (const Case& c : cases) {
        const ProbeRun run = probe_in_child(display_->name(), c.setting, c.devices);
        ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << c.setting << ": " << run.output;
        const std::string path = run.output.substr(0, run.output.find('\n'));
        const std::string rest = run.output.substr(run.output.find('\n') + 1);
        const std::string driver = rest.substr(0, rest.find('\n'));
        EXPECT_EQ(path, c.path) << c.setting;
        EXPECT_EQ(!driver.empty(), c.driver_loaded) << c.setting << ": " << driver;
        if (std::string(c.setting) == "auto") {
            EXPECT_NE(rest.find("(no GPU device in " + c.devices + ")"), std::string::npos) << rest;
        }
    }
}

// With a GPU device node present (a stand-in here) "auto" makes a GL renderer to look at; on Xvfb
// that is llvmpipe, which is refused: the framebuffer is taken and the line names what was found.
TEST_F(PresentProbe, WithAGpuDeviceTheRendererIsLookedAtAndSoftwareGlRefused) {
    const fs::path devices = empty_ / "dri";
    fs::create_directories(devices);
    std::ofstream(devices / "renderD128").put('\n');
    EXPECT_EQ(Window::gpu_device_in(devices.string()), "renderD128");
    EXPECT_EQ(Window::gpu_device_in(empty_.string() + "/absent"), "");
    const ProbeRun run = probe_in_child(display_->name(), "auto", devices.string());
    ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
    EXPECT_EQ(run.output.substr(0, run.output.find('\n')), "framebuffer") << run.output;
    EXPECT_NE(run.output.find("llvmpipe"), std::string::npos) << run.output;
}

// What rules a GPU out before any GL is touched: software GL asked for, or no device node.
TEST(GpuDevice, SoftwareGlAskedForOrNoDeviceNodeRulesTheRendererOut) {
    const fs::path with_node = fs::temp_directory_path() / ("valdrenn-gpu-node-" + std::to_string(getpid()));
    const fs::path without = fs::temp_directory_path() / ("valdrenn-gpu-none-" + std::to_string(getpid()));
    fs::create_directories(with_node);
    fs::create_directories(without);
    std::ofstream(with_node / "card0").put('\n');
    struct Case {
        const char* variable;  // set to `value` for this case
        const char* value;
        fs::path devices;
        bool present;
        const char* why;
    };
    const Case cases[] = {
        {nullptr, nullptr, with_node, true, ""},
        {nullptr, nullptr, without, false, "no GPU device in "},
        {"LIBGL_ALWAYS_SOFTWARE", "1", with_node, false, "software GL asked for (LIBGL_ALWAYS_SOFTWARE)"},
        {"LIBGL_ALWAYS_SOFTWARE", "0", with_node, true, ""},
        {"SDL_RENDER_DRIVER", "software", with_node, false, "software renderer asked for (SDL_RENDER_DRIVER)"},
        {"SDL_RENDER_DRIVER", "opengl", with_node, true, ""},
    };
    for (const Case& c : cases) {
        unsetenv("LIBGL_ALWAYS_SOFTWARE");
        unsetenv("SDL_RENDER_DRIVER");
        if (c.variable) setenv(c.variable, c.value, 1);
        setenv(Window::GPU_DEVICES_HINT, c.devices.c_str(), 1);
        std::string found;
        EXPECT_EQ(Window::gpu_device_present(found), c.present) << (c.variable ? c.variable : "") << " " << c.devices;
        EXPECT_EQ(found.rfind(c.why, 0), 0u) << found;
    }
    unsetenv("LIBGL_ALWAYS_SOFTWARE");
    unsetenv("SDL_RENDER_DRIVER");
    unsetenv(Window::GPU_DEVICES_HINT);
    fs::remove_all(with_node);
    fs::remove_all(without);
}

}  // namespace
}  // namespace vd
