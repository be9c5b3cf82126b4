// SHA-256, header-only so that the stand-in client libraries (which link
// nothing of the system) can hash their users' salted passwords with it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Hashes a byte stream in 64-byte blocks: Update gathers input in block_, and Compress folds each
// full block into the eight words of h_, so a message may arrive in pieces of any size. Finish
// pads through Update itself and then reads the digest out of h_. Nothing resets the state
// afterwards, so an object serves one message and Finish must be the last call on it.
class GXSha256 {
 public:
  void Update(const void* data, size_t n) {
    auto* p = static_cast<const uint8_t*>(data);
    length_ += n;
    while (n) {
      // With 60 bytes held and 10 given, 4 complete the block and the next pass puts 6 at its
      // start.
      const size_t take = std::min(n, 64 - fill_);
      std::memcpy(block_ + fill_, p, take);
      fill_ += take;
      p += take;
      n -= take;
      if (fill_ == 64) {
        Compress();
        fill_ = 0;
      }
    }
  }

  std::array<uint8_t, 32> Finish() {
    // Taken before the padding, because Update counts the padding bytes in length_ too.
    const uint64_t bits = length_ * 8;
    const uint8_t one = 0x80, zero = 0;
    // Padding stops at 56 to leave 8 bytes for the length: a 3-byte message gets 52 zeros, a
    // 60-byte one gets 59 and spills into a second block.
    Update(&one, 1);
    while (fill_ != 56) Update(&zero, 1);
    uint8_t len[8];
    for (int k = 0; k < 8; ++k) len[k] = static_cast<uint8_t>(bits >> (56 - 8 * k));
    // Fills the block exactly, so Update runs the last Compress before h_ is read.
    Update(len, 8);
    std::array<uint8_t, 32> out;
    for (int k = 0; k < 8; ++k)
      for (int b = 0; b < 4; ++b) out[4 * k + b] = static_cast<uint8_t>(h_[k] >> (24 - 8 * b));
    return out;
  }

  static std::array<uint8_t, 32> Digest(std::string_view data) {
    GXSha256 s;
    s.Update(data.data(), data.size());
    return s.Finish();
  }

  static std::string HexDigest(std::string_view data) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : Digest(data)) out += kHex[b >> 4], out += kHex[b & 15];
    return out;
  }

 private:
  // n must be 1 to 31; 0 would shift by 32, which is undefined.
  static uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

  void Compress() {
    static constexpr uint32_t kRound[64] = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
        0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
        0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
        0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
        0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
        0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
        0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
    uint32_t w[64];
    for (int k = 0; k < 16; ++k)
      w[k] = uint32_t(block_[4 * k]) << 24 | uint32_t(block_[4 * k + 1]) << 16 | uint32_t(block_[4 * k + 2]) << 8 |
             block_[4 * k + 3];
    for (int k = 16; k < 64; ++k) {
      const uint32_t s0 = Rotr(w[k - 15], 7) ^ Rotr(w[k - 15], 18) ^ (w[k - 15] >> 3);
      const uint32_t s1 = Rotr(w[k - 2], 17) ^ Rotr(w[k - 2], 19) ^ (w[k - 2] >> 10);
      w[k] = w[k - 16] + s0 + w[k - 7] + s1;
    }
    uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4], f = h_[5], g = h_[6], h = h_[7];
    for (int k = 0; k < 64; ++k) {
      const uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[k] + w[k];
      const uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
      // The order matters: each variable is copied onward before it is overwritten, and e takes
      // the old d.
      h = g, g = f, f = e, e = d + t1, d = c, c = b, b = a, a = t1 + t2;
    }
    // Added to the old words, not stored over them, so each block's result depends on those before
    // it.
    h_[0] += a, h_[1] += b, h_[2] += c, h_[3] += d, h_[4] += e, h_[5] += f, h_[6] += g, h_[7] += h;
  }

  uint32_t h_[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  uint8_t block_[64];
  size_t fill_ = 0;
  uint64_t length_ = 0;
};
