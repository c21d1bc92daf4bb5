#pragma once
// The rules for new accounts and character names, the same the client checks before sending.
#include <optional>
#include <string>
#include <string_view>

namespace vd {

struct SignupForm {
    std::string first_name;  // trimmed
    std::string last_name;   // trimmed
    std::string username;    // trimmed
    std::string email;       // trimmed
    std::string password;    // as typed
    std::string confirm_password;
};

constexpr std::size_t MAX_NAME_FIELD = 50;
constexpr std::size_t MAX_EMAIL = 254;
constexpr std::size_t MAX_PASSWORD = 256;

// The reason the form is refused, or nothing when it is acceptable (uniqueness is checked apart).
std::optional<std::string> check_signup(const SignupForm& form);

// 3 to 12 letters or digits (UTF-8; letters of the common alphabets). The reason, or nothing.
std::optional<std::string> check_character_name(std::string_view name);

// A folder name sent by a client that other clients will open under their art folders:
// 1 to 64 characters, no path separators, no "." or ".." and no control characters.
bool is_safe_folder_name(std::string_view name);

// Blanks, tabs, carriage returns and line feeds removed at both ends.
std::string trim(std::string_view text);

}  // namespace vd
