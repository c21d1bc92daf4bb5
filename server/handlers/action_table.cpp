/*
 * Keeps each action's route in a map keyed by its name; add throws on a duplicate name, and find
 * returns a pointer into the map or null.
 */
#include "server/handlers/action_table.h"

#include <stdexcept>

namespace vd {

void ActionTable::add(const std::string& action, Route route) {
    if (!routes_.emplace(action, std::move(route)).second) throw std::logic_error("action routed twice: " + action);
}

const ActionTable::Route* ActionTable::find(const std::string& action) const {
    auto it = routes_.find(action);
    return it == routes_.end() ? nullptr : &it->second;
}

}  // namespace vd
