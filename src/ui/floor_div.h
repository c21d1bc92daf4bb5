#pragma once

namespace vd {

// Integer division that rounds towards minus infinity (-3 // 2 == -2).
constexpr int floor_div(int a, int b) {
    const int q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

}  // namespace vd
