#include "app/app.h"

#include "app/command_line.h"
#include "app/startup_prefetch.h"
#include "core/resource_path.h"
#include "audio/audio_manager.h"
#include "sound/focus_mute.h"
#include "common/print_line.h"
#include "core/config.h"
#include "core/map_names.h"
#include "core/user_files.h"
#include "entities/client_enemy_manager.h"
#include "gfx/media.h"
#include "gfx/window.h"
#include "network/game_client.h"
#include "player/player.h"
#include "ui/character_selection.h"
#include "ui/login.h"
#include "ui/menu.h"
#include "ui/settings_menu.h"
#include "ui/user_creation.h"
#include "world/game_loop.h"

#include <malloc.h>

namespace vd {

App::App(GameClient& client, AudioManager& audio, Window& window, StartupPrefetch* prefetch)
    : client_(client), audio_(audio), window_(window), login_(std::make_unique<Login>(window, client)),
      prefetch_(prefetch) {}

App::~App() = default;

std::optional<std::string> App::title_choice() {
    // The menu's pictures (its backdrop as loaded and scaled to the window) go as soon as it is left:
    // a stay in the world does not hold them.
    SurfacePtr backdrop;
    if (prefetch_) {
        std::string error;
        backdrop = prefetch_->take_backdrop(&error);
        if (!error.empty()) print_line("[!] Failed to load menu background: " + error);
        prefetch_ = nullptr;  // later menus read their own
    }
    Menu menu(window_, audio_, std::move(backdrop));
    menu.set_connection(&client_);
    return menu.run();
}

void App::title_loop() {
    for (;;) {
        std::optional<std::string> choice = title_choice();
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

void App::on_settings() {
    const int width = config().SCREEN_WIDTH;
    const int height = config().SCREEN_HEIGHT;
    SettingsMenu(window_, audio_).run();
    // A new mode alone was already applied by the settings screen; a new size lays the login out anew.
    if (config().SCREEN_WIDTH == width && config().SCREEN_HEIGHT == height) return;
    window_.set_mode(config().SCREEN_WIDTH, config().SCREEN_HEIGHT, config().full_screen());
    login_->rescale_ui();
}

std::optional<Json> App::on_start() {
    if (login_->logged_in() && !login_->characters().empty())
        return CharacterSelection(window_, login_->characters(), client_).run().record;
    for (;;) {
        ScreenResult result = login_->run();
        if (result.word != "signup") return result.record;
        UserCreation form(window_, client_);
        form.run();
        if (form.account_created())
            login_->show_message("Account created \xE2\x80\x94 you can log in now", MessageLine::Tone::success);
    }
}

std::string App::enter_game(const Json& record) {
    auto player = std::make_shared<Player>(Player::from_dict(record));
    player->x = number_or(record, "x", 1200);
    player->y = number_or(record, "y", 895);
    const Json* id = find_field(record, "id");
    client_.set_char_id(id ? *id : Json());
    const std::string map_filename = get_map_filename(integer_or(record, "map_id", 100001));

    std::unique_ptr<GameLoop> game;
    try {
        game = std::make_unique<GameLoop>(client_, player, map_filename);
    } catch (const std::exception& e) {
        // Without its map the world cannot be entered: back to the title menu.
        print_line(std::string("[!] Cannot enter the game: ") + e.what());
        return "menu";
    }
    player->set_game(game.get());
    // The front-end screens' pictures (window-sized backdrops among them) were freed in the middle of
    // the heap, where the allocator keeps the pages: give them back before the stay in the world.
    malloc_trim(0);

    const Json enemies = array_or_empty(record, "enemies");
    if (!enemies.empty()) {
        print_line("[App] Spawning " + std::to_string(enemies.size()) + " initial enemies");
        game->stay().add_enemies(enemies);
    } else {
        print_line("[App] Warning: No initial enemies in selected character data");
    }
    player->on_ground = true;
    player->dy = 0;
    player->spawned = true;
    return game->loop(window_);
}

int run_app(const ClientOptions& options) {
    // The folder is chosen once for the whole run.
    set_user_files_dir(user_files_dir());
    print_line("[Config] User files: " + user_files_dir());
    bootstrap_config();
    load_config();
    apply_client_options(options);
    // Made on a worker while the media layer, the connection, the audio and the window come up.
    StartupPrefetch prefetch(get_asset_path(Menu::BACKDROP), config().FONT_NAME);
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
        const FocusMute focus_mute;
        Window window(config().SCREEN_WIDTH, config().SCREEN_HEIGHT, config().full_screen(), "Valdrenn");
        if (!window.get()) {
            exit_code = 1;
        } else {
            App app(client, audio, window, &prefetch);
            app.title_loop();
        }
        AudioManager::shutdown();
    }
    return exit_code;
}

}  // namespace vd
