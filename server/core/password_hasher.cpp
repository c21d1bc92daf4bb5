#include "server/core/password_hasher.h"

#include <sodium.h>

#include <stdexcept>

namespace vd {

PasswordHasher::PasswordHasher(unsigned long long ops, std::size_t mem)
    : ops_(ops ? ops : crypto_pwhash_OPSLIMIT_INTERACTIVE), mem_(mem ? mem : crypto_pwhash_MEMLIMIT_INTERACTIVE) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot be initialised");
    dummy_ = hash("no account has this password");
}

std::string PasswordHasher::hash(std::string_view password) const {
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), ops_, mem_) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    return std::string(out);
}

bool PasswordHasher::verify(const std::string& encoded, std::string_view password) const {
    if (encoded.size() >= crypto_pwhash_STRBYTES) return false;
    return crypto_pwhash_str_verify(encoded.c_str(), password.data(), password.size()) == 0;
}

void PasswordHasher::verify_dummy(std::string_view password) const { (void)verify(dummy_, password); }

}  // namespace vd
