/*
 * Returns the version string that the build defines as VALDRENN_VERSION.
 */
#include "common/version.h"

namespace vd {

const char* valdrenn_version() { return VALDRENN_VERSION; }

}  // namespace vd
