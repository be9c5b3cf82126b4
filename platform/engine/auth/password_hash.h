// Password hashes: yescrypt ("$y$...") through libxcrypt, made with a fresh
// salt at the library's default cost, and checked in constant time. Every
// copy of a password and of the hashing state is zeroed after use.
#pragma once

#include <string>
#include <string_view>

namespace gx::auth {

// Longer passwords are refused (never hashed).
inline constexpr size_t kMaxPasswordBytes = 1024;
inline constexpr char kHashPrefix[] = "$y$";

// The hash of `password`; empty when no salt or hash could be made.
std::string MakePasswordHash(std::string_view password);

// Whether `password` hashes to `hash`. Costs one hashing whatever the
// outcome (unless the password is over kMaxPasswordBytes), and compares
// without an early exit.
bool PasswordMatches(std::string_view password, std::string_view hash);

// A hash of a random password at the default cost, made once: what an
// unknown user's password is checked against when no other hash is at hand.
const std::string& DummyPasswordHash();

// A hash of a random password with the cost parameters of `hash` (a fresh
// salt), for a password file whose users were hashed at another cost; the
// default dummy when `hash` gives no parameters.
std::string DummyHashLike(std::string_view hash);

// Equal contents, in time that depends on the lengths only.
bool EqualInConstantTime(std::string_view a, std::string_view b);

}  // namespace gx::auth
