// The in-game dispatcher with a whole game loop's world behind it: the input is a sequence of lines,
// each one JSON message from the server, applied in order by handle_server_message like the frame
// applies its inbox; every few messages the world runs an update and draws a frame. No JSON error
// may escape a rule (a field of the wrong type counts as absent); nothing may crash.
#include "common/peer_text.h"
#include "gfx/window.h"
#include "network/game_client.h"
#include "player/player.h"
#include "reliability/play_tree.h"
#include "support/fuzz_support.h"
#include "world/game_loop.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct World {
    vd::test::PlayTree tree;
    vd::Window window{640, 360, false, "fuzz"};
    vd::GameClient client{"127.0.0.1", 1};  // nobody listens there: sends are dropped with a line
};

World& world() {
    static World* w = [] {
        vd::fuzz::silence_printed_lines();
        vd::test::ensure_media();
        auto* made = new World();  // lives for the whole run
        made->client.set_char_id(vd::Json(42));
        return made;
    }();
    return *w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    World& w = world();
    auto player = vd::test::make_player(42);
    vd::GameLoop game(w.client, player, vd::test::PlayTree::MAP_FILE);
    game._setup_loop_variables(w.window.surface());

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t begin = 0, handled = 0;
    while (begin < input.size()) {
        std::size_t end = input.find('\n', begin);
        if (end == std::string_view::npos) end = input.size();
        const std::string_view line = input.substr(begin, end - begin);
        begin = end + 1;
        // Parsed as the connection parses: a line nested past any message never reaches the dispatcher.
        vd::Json message;
        try {
            message = vd::parse_nested_at_most(line, vd::GameClient::MAX_NESTING);
        } catch (const std::exception&) {
            continue;
        }
        if (!message.is_object()) continue;
        try {
            game.handle_server_message(message);
        } catch (const vd::Json::exception& e) {
            std::fprintf(stderr, "JSON error escaped the dispatcher: %s\n", e.what());
            std::abort();
        } catch (const std::exception&) {
            // Absorbed by the frame with a printed line, like any other failing rule.
        }
        if (++handled % 4 == 0) {
            game._update_all(1.0 / 60);
            game._draw_all(w.window);
        }
    }
    game._update_all(1.0 / 60);
    game._draw_all(w.window);
    return 0;
}
