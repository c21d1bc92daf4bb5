/*
 * Builds one PNG contact sheet of the writer's pictures and writes it to path. It picks the
 * pictures by filter and lays them out in a grid of cell_w by cell_h cells. Each cell holds a
 * checkerboard box, a scaled thumbnail and a label giving the picture's path and size.
 */
#include "contact_sheet.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "palette.h"
#include "png_writer.h"
#include "text_painter.h"

namespace vd::gen {

void write_contact_sheet(const AssetWriter& out, const std::string& font_path, const std::string& path,
                         const std::string& filter, int cell_w, int cell_h, int columns) {
    const std::vector<AssetWriter::Entry> all = out.pictures();
    std::vector<const AssetWriter::Entry*> chosen;
    for (const auto& e : all) {
        // With an empty filter, every picture except reviews is chosen. Otherwise any picture
        // whose path contains filter is chosen, reviews included.
        const bool review = e.rel.rfind("review/", 0) == 0 || e.rel.find("(preview)") != std::string::npos;
        if (filter.empty() ? !review : e.rel.find(filter) != std::string::npos) {
            chosen.push_back(&e);
        }
    }
    // cols is columns capped at the picture count, counting an empty selection as 1. rows is at
    // least 1, so 10 pictures in 4 columns give 3 rows, and none gives a single empty cell.
    const int cols = std::min<int>(columns, std::max<int>(1, static_cast<int>(chosen.size())));
    const int rows = std::max<int>(1, (static_cast<int>(chosen.size()) + cols - 1) / cols);
    Canvas sheet(cols * cell_w, rows * cell_h, rgb(40, 44, 52));
    const TextPainter label(font_path, cell_w < 300 ? 10 : 13);
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        const Canvas& pic = chosen[i]->picture;
        const int cx = static_cast<int>(i % cols) * cell_w;
        const int cy = static_cast<int>(i / cols) * cell_h;
        // A 6 px margin on each side. The 30 px taken off the height leaves room for the label, 22
        // px above the cell bottom.
        const int box_w = cell_w - 12;
        const int box_h = cell_h - 30;
        // Checkerboard under transparent pictures.
        for (int y = 0; y < box_h; ++y) {
            for (int x = 0; x < box_w; ++x) {
                sheet.set(cx + 6 + x, cy + 6 + y, ((x / 8 + y / 8) & 1) ? rgb(92, 96, 104) : rgb(76, 80, 88));
            }
        }
        // Enlarging uses a whole factor of at most 4 with nearest sampling, while shrinking keeps
        // the exact fit and smooths. A 64 px square in a 188 by 170 box gives s = 2.66, floored to
        // 2, so the thumbnail is 128 by 128.
        double s = std::min(static_cast<double>(box_w) / pic.width(), static_cast<double>(box_h) / pic.height());
        if (s >= 1.0) {
            s = std::min(4.0, std::floor(s));
        }
        const int w = std::max(1, static_cast<int>(pic.width() * s));
        const int h = std::max(1, static_cast<int>(pic.height() * s));
        const Canvas thumb = s >= 1.0 ? pic.scaled_nearest(w, h) : pic.scaled_smooth(w, h);
        sheet.draw(thumb, cx + 6, cy + 6);
        label.draw(sheet, chosen[i]->rel + "  " + std::to_string(chosen[i]->width) + "x" + std::to_string(chosen[i]->height),
                   cx + 6, cy + cell_h - 22, rgb(230, 230, 230));
    }
    const auto png = encode_png(sheet, true);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

}  // namespace vd::gen
