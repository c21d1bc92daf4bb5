/*
 * Looks actions up in INPUT_ACTIONS: by enum value through the table index, or by bindings-file
 * word through a linear scan.
 */
#include "input/input_action.h"

namespace vd {

const InputActionInfo& info_of(InputAction action) { return INPUT_ACTIONS[static_cast<std::size_t>(action)]; }

std::optional<InputAction> action_named(std::string_view name) {
    for (const InputActionInfo& info : INPUT_ACTIONS)
        if (info.name == name) return info.action;
    return std::nullopt;
}

}  // namespace vd
