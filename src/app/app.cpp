#include "app/app.h"

#include "audio/audio_manager.h"
#include "common/print_line.h"
#include "core/config.h"
#include "gfx/media.h"
#include "gfx/window.h"
#include "network/game_client.h"
#include "ui/menu.h"

namespace vd {

App::App(GameClient& client, AudioManager& audio, Window& window)
    : client_(client), audio_(audio), window_(window) {}

App::~App() = default;

void App::title_loop() {
    for (;;) {
        Menu menu(window_, audio_);
        std::optional<std::string> choice = menu.run();
        if (!choice || *choice == "exit") return;
        if (*choice == "settings") {
            on_settings();
            continue;
        }
        if (*choice != "start") continue;
        std::optional<Json> record = on_start();
        if (!record || !record->is_object()) continue;
        if (enter_game(*record) == "quit") return;
    }
}

void App::on_settings() { print_line("[App] The settings screen is not available in this build"); }

std::optional<Json> App::on_start() {
    print_line("[App] The login screen is not available in this build");
    return std::nullopt;
}

std::string App::enter_game(const Json&) { return "menu"; }

int run_app() {
    bootstrap_config();
    load_config();
    MediaLayer media;
    if (!media.ok()) return 1;
    int exit_code = 0;
    {
        GameClient client(config().SERVER_IP, config().SERVER_PORT);
        try {
            client.connect();
        } catch (const std::exception& e) {
            print_line("[!] Could not connect to server " + client.host() + ":" + std::to_string(client.port()) +
                       ": " + e.what());
        }
        AudioManager audio;
        audio.set_music_volume(config().Music_Volume);
        audio.play_music("background_menu");
        Window window(config().SCREEN_WIDTH, config().SCREEN_HEIGHT, config().full_screen(), "Valdrenn");
        if (!window.get()) {
            exit_code = 1;
        } else {
            App app(client, audio, window);
            app.title_loop();
        }
        AudioManager::shutdown();
    }
    return exit_code;
}

}  // namespace vd
