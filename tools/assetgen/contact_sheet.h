// One overview picture of every generated picture, for reviewing the pack by eye.
#pragma once

#include <string>

#include "asset_writer.h"

namespace vd::gen {

// Writes a contact sheet of the pictures whose path contains filter to path; an empty filter takes every
// written picture (not the review pictures).
void write_contact_sheet(const AssetWriter& out, const std::string& font_path, const std::string& path,
                         const std::string& filter = "", int cell_w = 520, int cell_h = 330, int columns = 4);

}  // namespace vd::gen
