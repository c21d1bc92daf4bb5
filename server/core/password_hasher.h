#pragma once
// Argon2id password hashes (libsodium). The password itself is never kept, printed or stored.
#include <cstddef>
#include <string>
#include <string_view>

namespace vd {

class PasswordHasher {
public:
    // ops and mem of 0 take libsodium's interactive limits.
    PasswordHasher(unsigned long long ops = 0, std::size_t mem = 0);

    // The encoded hash (algorithm, parameters, salt and digest); throws when out of memory.
    std::string hash(std::string_view password) const;
    bool verify(const std::string& encoded, std::string_view password) const;
    // Spends the time of a verification, for user names that do not exist.
    void verify_dummy(std::string_view password) const;

private:
    unsigned long long ops_;
    std::size_t mem_;
    std::string dummy_;
};

}  // namespace vd
