// Passwords of the users table are kept as salted PBKDF2-HMAC-SHA-256 hashes:
// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>".
#pragma once

#include <string>

namespace gxoci {

std::string hash_password(const std::string& password);
// True when `password` matches the stored form; false for any malformed one.
bool check_password(const std::string& password, const std::string& stored);

}  // namespace gxoci
