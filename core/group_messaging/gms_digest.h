// The keyed digest (HMAC-SHA256) that proves a group's datagrams, with the
// key's inner and outer states worked out once: a datagram then costs two
// short hashes and no look-up or allocation, where the library's one-shot
// call looks the digest up by name and allocates for every datagram.
// Safe to use from several threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

typedef struct evp_md_ctx_st EVP_MD_CTX;

namespace gx::gms {

class Digester {
 public:
  Digester() = default;
  ~Digester();
  Digester(const Digester&) = delete;
  Digester& operator=(const Digester&) = delete;

  // Prepares the key (empty: no key; nothing is proven).
  bool UseKey(const std::vector<uint8_t>& key);
  bool HasKey() const { return m_inner != nullptr; }
  // The first `size` (at most 32) bytes of the digest of the bytes.
  void Digest(const uint8_t* bytes, size_t size, uint8_t* out, size_t outSize) const;
  // Compares in constant time; false without a key.
  bool Matches(const uint8_t* bytes, size_t size, const uint8_t* digest, size_t digestSize) const;

 private:
  void Clear();
  EVP_MD_CTX* m_inner = nullptr;
  EVP_MD_CTX* m_outer = nullptr;
};

}  // namespace gx::gms
