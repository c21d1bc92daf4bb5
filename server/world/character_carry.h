#pragma once
// What the world keeps of a character between its stays in it while the server runs: how often it
// spoke and entered, and a fall that is not over yet.
// A new entry, a reconnection or a take-over starts from here, not afresh.
#include "server/db/character_store.h"
#include "server/world/chat_rate_limit.h"
#include "server/world/rate_window.h"

#include <optional>

namespace vd {

struct CharacterCarry {
    // Entering costs a save, a read and a despawn and spawn for everyone around: at most this many
    // entries of one character within the window.
    static constexpr std::size_t ENTRIES = 5;
    static constexpr double ENTRY_WINDOW = 10.0;

    ChatRateLimit chat_limit;
    RateWindow entries{ENTRIES, ENTRY_WINDOW};
    // A fall not over yet: when the character gets up, and whether at the map's spawn.
    double revive_at = 0;
    bool returns_at_spawn = false;

    // Whether nothing here matters any more.
    bool forgettable(double now) const {
        return revive_at <= 0 && chat_limit.idle(now) && entries.idle(now);
    }
};

}  // namespace vd
