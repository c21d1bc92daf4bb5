#include "font_installer.h"

#include <filesystem>
#include <stdexcept>

namespace vd::gen {

namespace fs = std::filesystem;

namespace {

struct FontSource {
    const char* file;       // installed font file
    const char* copyright;  // the package's licence text
    const char* package;
    const char* name;       // file name in the pack
};

// Linux Libertine Bold: a classical roman with strong serifs for titles and the settings menu (its
// licence allows installable embedding, which Cardo's font flags forbid).
// Klaudia Bold: letter forms after Celtic inscriptions, close to an uncial hand.
// FreeSans Bold: the text renderer's default face.
constexpr FontSource SOURCES[] = {
    {"/usr/share/fonts/opentype/linux-libertine/LinLibertine_RB.otf",
     "/usr/share/doc/fonts-linuxlibertine/copyright", "fonts-linuxlibertine", "cinzel.decorative-black.ttf"},
    {"/usr/share/fonts/truetype/klaudia-berenika/Klaudia-Bold.ttf",
     "/usr/share/doc/fonts-klaudia-berenika/copyright", "fonts-klaudia-berenika", "UncialAntiqua-Regular.ttf"},
    {"/usr/share/fonts/truetype/freefont/FreeSansBold.ttf", "/usr/share/doc/fonts-freefont-ttf/copyright",
     "fonts-freefont-ttf", "FreeSansBold.ttf"},
};

}  // namespace

FontPaths install_fonts(AssetWriter& out) {
    std::string readme =
        "Fonts of the Valdrenn asset pack, copied from Debian packages at generation time.\n"
        "Each font's licence lies beside it as <name>.LICENSE.txt (the package's copyright file).\n"
        "An installed copy holds links to the packages' own files instead (system-fonts.list).\n\n";
    // One line a font: name in the pack, the Debian file, its package; the install links name -> file.
    std::string system_list;
    for (const FontSource& f : SOURCES) {
        if (!fs::exists(f.file)) {
            throw std::runtime_error(std::string("font file missing: ") + f.file + " (install the Debian package " +
                                     f.package + ")");
        }
        out.copy(f.file, std::string("fonts/") + f.name);
        if (fs::exists(f.copyright)) {
            out.copy(f.copyright, std::string("fonts/") + f.name + ".LICENSE.txt");
        }
        readme += std::string(f.name) + ": " + fs::path(f.file).filename().string() + " from " + f.package + "\n";
        system_list += std::string(f.name) + "\t" + f.file + "\t" + f.package + "\n";
    }
    out.text("fonts/README.txt", readme);
    out.text("fonts/system-fonts.list", system_list);
    const fs::path dir = out.root() / "fonts";
    return FontPaths{(dir / SOURCES[0].name).string(), (dir / SOURCES[1].name).string(),
                     (dir / SOURCES[2].name).string()};
}

}  // namespace vd::gen
