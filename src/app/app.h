#pragma once

namespace vd {

// Runs the whole client: start-up, the title loop and the screens; returns the exit code.
int run_app();

}  // namespace vd
