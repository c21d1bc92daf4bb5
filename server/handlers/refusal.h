#pragma once
// A refused addition request: a failure report whose action tells the client which request it answers
// ("item_use_refused", "shop_refused").
#include "server/core/server_context.h"

#include <string>

namespace vd {

inline Json refusal(const char* action, const std::string& reason) {
    Json m = error_message(reason);
    m["action"] = action;
    return m;
}

}  // namespace vd
