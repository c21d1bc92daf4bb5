#include "app/app.h"

#include "core/config.h"

namespace vd {

int run_app() {
    bootstrap_config();
    load_config();
    return 0;
}

}  // namespace vd
