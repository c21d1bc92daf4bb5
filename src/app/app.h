#pragma once
// Start-up and the screen flow: the objects that live for the whole run and the title loop.
#include "common/json_util.h"

#include <memory>
#include <optional>
#include <string>

namespace vd {

class AudioManager;
struct ClientOptions;
class GameClient;
class Login;
class StartupPrefetch;
class Window;

// Runs the whole client: start-up, the title loop and the screens; returns the exit code.
// The options change this run only.
int run_app(const ClientOptions& options);

class App {
public:
    // `prefetch`: what the first title menu takes ready-made (may be null).
    App(GameClient& client, AudioManager& audio, Window& window, StartupPrefetch* prefetch = nullptr);
    ~App();

    // Runs the title menu again and again until "exit", no result or "quit" from play.
    void title_loop();

private:
    // "settings": the settings screen, then a new window mode when the size changed.
    void on_settings();
    // The title menu's choice; the menu lives only while it is shown.
    std::optional<std::string> title_choice();
    // "start": a selected character record, or nothing to go back to the title menu.
    std::optional<Json> on_start();
    // Builds the player and the game loop for the record and runs it: "quit" or "menu".
    std::string enter_game(const Json& record);

    GameClient& client_;
    AudioManager& audio_;
    Window& window_;
    // The one login screen of the run: it keeps its logged-in flag and the character list.
    std::unique_ptr<Login> login_;
    StartupPrefetch* prefetch_;
};

}  // namespace vd
