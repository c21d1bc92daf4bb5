#pragma once
// A throw-away resource base holding one small map ("hostile.tmx": 60 by 40 tiles of 32 pixels, a
// solid floor on row 32 of the "ground" layer, a backdrop), set as the resource base while alive;
// and a player built from a character record the way start-up builds it.
#include "common/json_util.h"

#include <memory>
#include <string>

namespace vd {

class Player;

namespace test {

// SDL on its dummy drivers, once for the whole program.
void ensure_media();

class PlayTree {
public:
    static constexpr const char* MAP_FILE = "hostile.tmx";

    PlayTree();
    ~PlayTree();
    PlayTree(const PlayTree&) = delete;
    PlayTree& operator=(const PlayTree&) = delete;

    const std::string& base() const { return base_; }

private:
    std::string base_;
    std::string old_base_;
};

// A spawned player standing on the floor at (1200, 895) with 50 hit points.
std::shared_ptr<Player> make_player(const Json& char_id);

}  // namespace test
}  // namespace vd
