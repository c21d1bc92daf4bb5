/*
 * Builds the message from file and problem, and keeps both parts.
 */
#include "common/tmx_error.h"

#include <utility>

namespace vd {

TmxError::TmxError(std::string file, std::string problem)
    : std::runtime_error(file + ": " + problem), file_(std::move(file)), problem_(std::move(problem)) {}

}  // namespace vd
