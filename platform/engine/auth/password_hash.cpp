#include "password_hash.h"

#include <crypt.h>
#include <string.h>
#include <unistd.h>

#include <memory>
#include <new>
#include <vector>

namespace gx::auth {
namespace {

// A NUL-terminated copy of a password (or hash) that is zeroed at its end.
class SecretCopy {
 public:
  explicit SecretCopy(std::string_view text) : m_bytes(text.size() + 1, '\0') {
    text.copy(m_bytes.data(), text.size());
  }
  ~SecretCopy() { explicit_bzero(m_bytes.data(), m_bytes.size()); }
  SecretCopy(const SecretCopy&) = delete;
  SecretCopy& operator=(const SecretCopy&) = delete;
  const char* c_str() const { return m_bytes.data(); }

 private:
  std::vector<char> m_bytes;
};

// libxcrypt's working area (about 32 KiB): on the heap, zeroed at its end.
struct CryptArea {
  CryptArea() : data(new (std::nothrow) crypt_data()) {}
  ~CryptArea() {
    if (data) explicit_bzero(data.get(), sizeof *data);
  }
  std::unique_ptr<crypt_data> data;
};

// The hash of `password` under `setting` (a whole hash or a salt), or
// empty when libxcrypt refuses it.
std::string Hash(std::string_view password, const char* setting) {
  CryptArea area;
  if (!area.data) return {};
  SecretCopy copy(password);
  const char* made = crypt_rn(copy.c_str(), setting, area.data.get(), sizeof *area.data);
  // A failure gives null or a text starting with '*'.
  if (!made || made[0] == '*') return {};
  return made;
}

}  // namespace

bool EqualInConstantTime(std::string_view a, std::string_view b) {
  unsigned char difference = a.size() == b.size() ? 0 : 1;
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

std::string MakePasswordHash(std::string_view password) {
  if (password.size() > kMaxPasswordBytes) return {};
  char salt[CRYPT_GENSALT_OUTPUT_SIZE];
  // Count 0 and no random bytes given: the default cost, and a salt from
  // the system's random source.
  if (!crypt_gensalt_rn(kHashPrefix, 0, nullptr, 0, salt, sizeof salt)) return {};
  return Hash(password, salt);
}

bool PasswordMatches(std::string_view password, std::string_view hash) {
  if (password.size() > kMaxPasswordBytes) return false;
  SecretCopy setting(hash);
  std::string made = Hash(password, setting.c_str());
  const bool same = !made.empty() && EqualInConstantTime(made, hash);
  explicit_bzero(made.data(), made.size());
  return same;
}

namespace {

// A password of 32 random letters, nobody's.
std::string RandomPassword() {
  char random[32];
  if (getentropy(random, sizeof random) != 0) return std::string();
  std::string password;
  for (char c : random) password += static_cast<char>('a' + (static_cast<unsigned char>(c) % 26));
  explicit_bzero(random, sizeof random);
  return password;
}

}  // namespace

const std::string& DummyPasswordHash() {
  static const std::string dummy = [] {
    std::string password = RandomPassword();
    std::string hash = password.empty() ? std::string() : MakePasswordHash(password);
    explicit_bzero(password.data(), password.size());
    return hash;
  }();
  return dummy;
}

std::string DummyHashLike(std::string_view hash) {
  // "$y$<parameters>$<salt>$<hash>": the parameters, and a fresh salt from a
  // default setting "$y$<default parameters>$<salt>".
  const size_t prefix = sizeof kHashPrefix - 1;
  const size_t end = hash.substr(0, prefix) == kHashPrefix ? hash.find('$', prefix) : std::string_view::npos;
  char fresh[CRYPT_GENSALT_OUTPUT_SIZE];
  if (end == std::string_view::npos || !crypt_gensalt_rn(kHashPrefix, 0, nullptr, 0, fresh, sizeof fresh))
    return DummyPasswordHash();
  const std::string_view made(fresh);
  const size_t salt = made.find('$', prefix);
  if (salt == std::string_view::npos) return DummyPasswordHash();
  std::string setting(hash.substr(0, end));
  setting.append(made.substr(salt));
  std::string password = RandomPassword();
  std::string dummy = password.empty() ? std::string() : Hash(password, setting.c_str());
  explicit_bzero(password.data(), password.size());
  return dummy.empty() ? DummyPasswordHash() : dummy;
}

}  // namespace gx::auth
