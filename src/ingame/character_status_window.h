#pragma once
// The character status panel: level, health, mana, attributes and combat values, each as a total
// with its breakdown into the character's own value and the bonus of worn items.
#include "common/json_util.h"
#include "gfx/font.h"

#include <SDL.h>

#include <optional>
#include <string>
#include <vector>

namespace vd {

class CharacterStatusWindow {
public:
    static constexpr int WIDTH = 340;
    static constexpr int PADDING = 12;
    static constexpr int LINE_HEIGHT = 26;
    static constexpr int LINE_COUNT = 16;
    static constexpr int HEIGHT = 2 * PADDING + LINE_HEIGHT * LINE_COUNT;

    // One row of the panel. A blank row has neither label nor key; a header has a label only.
    struct Row {
        const char* key;    // stat key, nullptr for blanks and headers
        const char* label;  // nullptr for blanks
    };
    static const std::vector<Row>& rows();

    // What one row shows: "Label:", the total, and "(base + bonus)".
    struct Line {
        enum Kind { BLANK, HEADER, STAT } kind = BLANK;
        std::string label;
        std::string total;
        std::string breakdown;
    };

    // Shows the player's `stats` and the bonuses of its `equipment` (slot to item object with
    // "bonuses"), both read at every draw. The player must outlive the window.
    template <class PlayerT>
    explicit CharacterStatusWindow(const PlayerT& player, std::optional<Font> font = std::nullopt)
        : CharacterStatusWindow(&player.stats, &player.equipment, std::move(font)) {}
    CharacterStatusWindow(const Json* stats, const Json* equipment, std::optional<Font> font = std::nullopt);

    void draw(SDL_Surface* screen, SDL_Point pos = SDL_Point{50, 50}) const;
    // The sum of the worn items' "bonuses" entries for one stat key (0 without any).
    Json _get_item_bonus(const std::string& stat_name) const;
    std::vector<Line> lines() const;

    Font font;

private:
    const Json* stats_;
    const Json* equipment_;
};

}  // namespace vd
