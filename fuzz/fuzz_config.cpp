// The configuration file reader and the settings screen's rewrite of it. Any text is read without a
// crash; rewriting is idempotent and never touches lines it does not own.
#include "core/config.h"
#include "support/fuzz_support.h"

#include <algorithm>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool once = (vd::fuzz::silence_printed_lines(), true);
    (void)once;
    const std::string text(reinterpret_cast<const char*>(data), size);

    vd::Config parsed;
    vd::parse_config_text(text, parsed);

    const std::string once_rewritten = vd::rewrite_config_text(text, parsed);
    if (vd::rewrite_config_text(once_rewritten, parsed) != once_rewritten) std::abort();

    // Lines are replaced one for one: none is added or lost (an unterminated last line may gain its end).
    const auto count = [](const std::string& s) { return std::count(s.begin(), s.end(), '\n'); };
    const auto before = count(text), after = count(once_rewritten);
    if (after < before || after > before + 1) std::abort();

    // The rewritten text is read again, like the file the settings screen saved at the next start.
    vd::Config reread;
    vd::parse_config_text(once_rewritten, reread);
    return 0;
}
