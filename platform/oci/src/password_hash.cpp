#include "password_hash.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace gxoci {
namespace {

constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

uint32_t rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

class Sha256 {
 public:
  void update(const uint8_t* p, size_t n) {
    length_ += n;
    while (n) {
      const size_t take = std::min(n, 64 - fill_);
      std::memcpy(block_ + fill_, p, take);
      fill_ += take;
      p += take;
      n -= take;
      if (fill_ == 64) {
        compress();
        fill_ = 0;
      }
    }
  }
  std::array<uint8_t, 32> finish() {
    const uint64_t bits = length_ * 8;
    const uint8_t one = 0x80, zero = 0;
    update(&one, 1);
    while (fill_ != 56) update(&zero, 1);
    uint8_t len[8];
    for (int k = 0; k < 8; ++k) len[k] = static_cast<uint8_t>(bits >> (56 - 8 * k));
    update(len, 8);
    std::array<uint8_t, 32> out;
    for (int k = 0; k < 8; ++k)
      for (int b = 0; b < 4; ++b) out[4 * k + b] = static_cast<uint8_t>(h_[k] >> (24 - 8 * b));
    return out;
  }

 private:
  void compress() {
    uint32_t w[64];
    for (int k = 0; k < 16; ++k)
      w[k] = uint32_t(block_[4 * k]) << 24 | uint32_t(block_[4 * k + 1]) << 16 | uint32_t(block_[4 * k + 2]) << 8 |
             block_[4 * k + 3];
    for (int k = 16; k < 64; ++k) {
      const uint32_t s0 = rotr(w[k - 15], 7) ^ rotr(w[k - 15], 18) ^ (w[k - 15] >> 3);
      const uint32_t s1 = rotr(w[k - 2], 17) ^ rotr(w[k - 2], 19) ^ (w[k - 2] >> 10);
      w[k] = w[k - 16] + s0 + w[k - 7] + s1;
    }
    uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4], f = h_[5], g = h_[6], h = h_[7];
    for (int k = 0; k < 64; ++k) {
      const uint32_t t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[k] + w[k];
      const uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
      h = g, g = f, f = e, e = d + t1, d = c, c = b, b = a, a = t1 + t2;
    }
    h_[0] += a, h_[1] += b, h_[2] += c, h_[3] += d, h_[4] += e, h_[5] += f, h_[6] += g, h_[7] += h;
  }

  uint32_t h_[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  uint8_t block_[64];
  size_t fill_ = 0;
  uint64_t length_ = 0;
};

std::array<uint8_t, 32> hmac(const std::string& key, const uint8_t* msg, size_t n) {
  uint8_t k[64] = {};
  if (key.size() > 64) {
    auto d = sha256(key.data(), key.size());
    std::memcpy(k, d.data(), 32);
  } else {
    std::memcpy(k, key.data(), key.size());
  }
  uint8_t ipad[64], opad[64];
  for (int i = 0; i < 64; ++i) ipad[i] = k[i] ^ 0x36, opad[i] = k[i] ^ 0x5c;
  Sha256 inner;
  inner.update(ipad, 64);
  inner.update(msg, n);
  auto ih = inner.finish();
  Sha256 outer;
  outer.update(opad, 64);
  outer.update(ih.data(), 32);
  return outer.finish();
}

// PBKDF2 with one 32-byte block.
std::array<uint8_t, 32> pbkdf2(const std::string& password, const std::vector<uint8_t>& salt, unsigned iterations) {
  std::vector<uint8_t> first(salt);
  first.insert(first.end(), {0, 0, 0, 1});
  auto u = hmac(password, first.data(), first.size());
  auto t = u;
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

constexpr unsigned kIterations = 4096;
constexpr unsigned kMaxIterations = 1000000;

}  // namespace

std::array<uint8_t, 32> sha256(const void* data, size_t n) {
  Sha256 s;
  s.update(static_cast<const uint8_t*>(data), n);
  return s.finish();
}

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
  if (c == std::string::npos || b - a > 7) return false;
  char* end = nullptr;
  const unsigned long iterations = std::strtoul(stored.c_str() + a, &end, 10);
  if (end != stored.c_str() + b || iterations == 0 || iterations > kMaxIterations) return false;
  std::vector<uint8_t> salt, want;
  if (!unhex(stored.substr(b + 1, c - b - 1), salt) || !unhex(stored.substr(c + 1), want) || want.size() != 32)
    return false;
  const auto got = pbkdf2(password, salt, static_cast<unsigned>(iterations));
  uint8_t diff = 0;
  for (int k = 0; k < 32; ++k) diff |= got[k] ^ want[k];
  return diff == 0;
}

}  // namespace gxoci
