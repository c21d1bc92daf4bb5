/*
 * Reads the system wall clock and returns the time since its epoch, as fractional seconds or as
 * whole milliseconds.
 */
#include "core/clock.h"

#include <chrono>

namespace vd {

double now_seconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

long long now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace vd
