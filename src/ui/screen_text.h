#pragma once
// Text a screen shows that came from elsewhere (the server's reasons, error descriptions): made
// harmless and short enough for one message line.
#include <cstddef>
#include <string>
#include <string_view>

namespace vd {

class ScreenText {
public:
    static constexpr std::size_t REASON_LIMIT = 120;
    static constexpr const char* ELLIPSIS = "\xE2\x80\xA6";

    // Control characters become "?", invalid UTF-8 becomes U+FFFD, and text longer than `limit`
    // characters is cut to `limit` - 1 characters followed by "…".
    static std::string from_server(std::string_view text, std::size_t limit = REASON_LIMIT);
    // "Cannot reach the server at {host}:{port}. ..." with what the player can check.
    static std::string unreachable(const std::string& host, int port);
};

}  // namespace vd
