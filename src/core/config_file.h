#pragma once
// The configuration file read and written as values, apart from the run's configuration: the
// settings screen writes only what the player changed, over what the file already holds.
#include "core/config.h"

namespace vd {

// Built-in defaults, then every setting line of the configuration file whose key is known, as
// the file holds them now; the run's configuration is left as it is.
Config read_config_file();
// Rewrites the known setting lines of the configuration file in place with `values`; prints the outcome.
bool save_config_file(const Config& values);

}  // namespace vd
