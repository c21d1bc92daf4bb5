#include "bot_motion.h"

#include <cmath>

namespace vd::bench {

namespace {
double phase(int index, long long step) { return double(step) * 0.15 + index * 0.7; }
}  // namespace

double BotMotion::x(double home_x, int index, long long step, bool travellers) {
    // A traveller's widest step is 1500 * 0.03 = 45 px a report, well within a character's speed.
    const double offset = travels(index, travellers) ? 1500.0 * std::sin(double(step) * 0.03) : 60.0 * std::sin(phase(index, step));
    return std::round((home_x + offset) * 100.0) / 100.0 + double(step % 100000) * 1e-7;
}

bool BotMotion::facing_right(int index, long long step) { return std::cos(phase(index, step)) >= 0; }

}  // namespace vd::bench
