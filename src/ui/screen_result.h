#pragma once
#include "common/json_util.h"

#include <optional>
#include <string>

namespace vd {

// What a front-end screen hands back: nothing, a result word ("signup", "menu", "login"), or the
// character record with which the world is entered.
struct ScreenResult {
    std::string word;
    std::optional<Json> record;

    static ScreenResult none() { return {}; }
    static ScreenResult of_word(std::string w) { return {std::move(w), std::nullopt}; }
    static ScreenResult of_record(Json r) { return {"", std::move(r)}; }

    bool empty() const { return word.empty() && !record; }
    bool has_record() const { return record.has_value(); }
};

}  // namespace vd
