#pragma once
// An enemy as attack targeting sees it: its id and its collision box.
#include "common/json_util.h"

#include <vector>

namespace vd {

struct EnemyBox {
    Json id;              // the enemy's id exactly as the server sent it
    double x = 0.0;       // top-left corner of the collision box, world pixels
    double y = 0.0;
    int width = 32;
    int height = 32;
};

// The enemies of the enemy manager, in the order the manager holds them.
using EnemyList = std::vector<EnemyBox>;

}  // namespace vd
