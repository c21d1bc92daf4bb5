#pragma once

namespace vd {

// Wall clock: seconds since 1970-01-01 UTC.
double now_seconds();
// Wall clock: milliseconds since 1970-01-01 UTC.
long long now_ms();

}  // namespace vd
