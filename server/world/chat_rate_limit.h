#pragma once
// How often one character may speak: at most LINES lines within any WINDOW seconds.
#include "server/world/rate_window.h"

namespace vd {

class ChatRateLimit : public RateWindow {
public:
    static constexpr std::size_t LINES = 5;
    static constexpr double WINDOW = 5.0;

    ChatRateLimit() : RateWindow(LINES, WINDOW) {}
};

}  // namespace vd
