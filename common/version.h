#pragma once
// The version of this build of the client, the server and the asset pack.

namespace vd {

// "1.0.0": the project's version.
const char* valdrenn_version();

}  // namespace vd
