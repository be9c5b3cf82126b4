/*
 * Derives password hashes with PBKDF2 over HMAC-SHA-256 and compares them. hash_password() writes
 * the iteration count and the salt into its result, and check_password() reads both back and
 * repeats the same derivation, so the two must agree on the text form and on pbkdf2(). Nothing is
 * kept between calls.
 */
#include "password_hash.h"

#include "gx/sha256.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace gxoci {
namespace {

// HMAC works on a 64-byte key block: a longer key is replaced by its 32-byte digest, a shorter one
// is padded with the zeros that `k` starts with.
std::array<uint8_t, 32> hmac(const std::string& key, const uint8_t* msg, size_t n) {
  uint8_t k[64] = {};
  if (key.size() > 64) {
    auto d = GXSha256::Digest(key);
    std::memcpy(k, d.data(), 32);
  } else {
    std::memcpy(k, key.data(), key.size());
  }
  uint8_t ipad[64], opad[64];
  for (int i = 0; i < 64; ++i) ipad[i] = k[i] ^ 0x36, opad[i] = k[i] ^ 0x5c;
  GXSha256 inner;
  inner.Update(ipad, 64);
  inner.Update(msg, n);
  auto ih = inner.Finish();
  GXSha256 outer;
  outer.Update(opad, 64);
  outer.Update(ih.data(), 32);
  return outer.Finish();
}

// PBKDF2 with one 32-byte block.
std::array<uint8_t, 32> pbkdf2(const std::string& password, const std::vector<uint8_t>& salt, unsigned iterations) {
  std::vector<uint8_t> first(salt);
  // PBKDF2 appends the block number to the salt as four big-endian bytes; with a single block it
  // is 1.
  first.insert(first.end(), {0, 0, 0, 1});
  auto u = hmac(password, first.data(), first.size());
  auto t = u;
  // The first round is done above, so the loop adds iterations - 1 more. A count of 0 would act
  // like 1, which is why check_password() refuses it.
  for (unsigned i = 1; i < iterations; ++i) {
    u = hmac(password, u.data(), u.size());
    for (int b = 0; b < 32; ++b) t[b] ^= u[b];
  }
  return t;
}

std::string hex(const uint8_t* p, size_t n) {
  static const char d[] = "0123456789abcdef";
  std::string s;
  for (size_t k = 0; k < n; ++k) s.push_back(d[p[k] >> 4]), s.push_back(d[p[k] & 15]);
  return s;
}

// Takes lower-case digits only, as hex() writes them, and at most 64 bytes. An empty string is
// accepted and gives no bytes.
bool unhex(const std::string& s, std::vector<uint8_t>& out) {
  if (s.size() % 2 || s.size() > 128) return false;
  auto v = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
  out.clear();
  for (size_t k = 0; k < s.size(); k += 2) {
    const int hi = v(s[k]), lo = v(s[k + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<uint8_t>(hi * 16 + lo));
  }
  return true;
}

// The count is stored with each hash, so changing it leaves existing hashes checkable, provided it
// stays within kMaxIterations.
constexpr unsigned kIterations = 4096;
constexpr unsigned kMaxIterations = 1000000;

}  // namespace

// The result has 116 characters: the 14 of the prefix, "4096$", 32 for the salt, "$" and 64 for
// the hash.
std::string hash_password(const std::string& password) {
  std::vector<uint8_t> salt(16);
  if (FILE* f = std::fopen("/dev/urandom", "rb")) {
    if (std::fread(salt.data(), 1, salt.size(), f) != salt.size()) salt.assign(16, 0);
    std::fclose(f);
  }
  const auto h = pbkdf2(password, salt, kIterations);
  return "pbkdf2-sha256$" + std::to_string(kIterations) + "$" + hex(salt.data(), salt.size()) + "$" +
         hex(h.data(), h.size());
}

bool check_password(const std::string& password, const std::string& stored) {
  const std::string prefix = "pbkdf2-sha256$";
  if (stored.compare(0, prefix.size(), prefix) != 0) return false;
  const size_t a = prefix.size(), b = stored.find('$', a), c = b == std::string::npos ? b : stored.find('$', b + 1);
  // Seven digits are enough for kMaxIterations, 1000000. A missing '$' leaves c at npos.
  if (c == std::string::npos || b - a > 7) return false;
  char* end = nullptr;
  const unsigned long iterations = std::strtoul(stored.c_str() + a, &end, 10);
  if (end != stored.c_str() + b || iterations == 0 || iterations > kMaxIterations) return false;
  std::vector<uint8_t> salt, want;
  if (!unhex(stored.substr(b + 1, c - b - 1), salt) || !unhex(stored.substr(c + 1), want) || want.size() != 32)
    return false;
  const auto got = pbkdf2(password, salt, static_cast<unsigned>(iterations));
  uint8_t diff = 0;
  // Differences are collected over all 32 bytes, so the loop does the same work wherever the first
  // one lies.
  for (int k = 0; k < 32; ++k) diff |= got[k] ^ want[k];
  return diff == 0;
}

}  // namespace gxoci
