/*
 * Computes HMAC-SHA256 from two hash states prepared once per key. UseKey stores them, and Digest
 * copies them into a per-thread context, so concurrent calls leave them unchanged. UseKey itself
 * must not run alongside the other calls, as it frees both states.
 */
#include "gms_digest.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstring>

namespace gx::gms {

namespace {

constexpr size_t kBlock = 64;  // SHA-256's block
constexpr size_t kHash = 32;

const EVP_MD* Sha256() {
  // Fetched once and kept for the life of the process.
  static EVP_MD* md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  return md;
}

// One working context per thread, reused for every datagram.
EVP_MD_CTX* Work() {
  struct Holder {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~Holder() { EVP_MD_CTX_free(ctx); }
  };
  static thread_local Holder holder;
  return holder.ctx;
}

}  // namespace

Digester::~Digester() { Clear(); }

void Digester::Clear() {
  EVP_MD_CTX_free(m_inner);
  EVP_MD_CTX_free(m_outer);
  m_inner = m_outer = nullptr;
}

bool Digester::UseKey(const std::vector<uint8_t>& key) {
  // The old key goes first, so a refused new key leaves none.
  Clear();
  if (key.empty() || !Sha256()) return false;
  uint8_t block[kBlock] = {};
  // A 100-byte key is replaced by its 32-byte hash; a shorter one is padded with zeros to 64
  // bytes.
  if (key.size() > kBlock) {
    unsigned int n = 0;
    if (!EVP_Digest(key.data(), key.size(), block, &n, Sha256(), nullptr)) return false;
  } else {
    std::memcpy(block, key.data(), key.size());
  }
  uint8_t pad[kBlock];
  m_inner = EVP_MD_CTX_new();
  m_outer = EVP_MD_CTX_new();
  bool ok = m_inner && m_outer;
  for (size_t i = 0; ok && i < kBlock; ++i) pad[i] = block[i] ^ 0x36;
  ok = ok && EVP_DigestInit_ex(m_inner, Sha256(), nullptr) && EVP_DigestUpdate(m_inner, pad, kBlock);
  for (size_t i = 0; ok && i < kBlock; ++i) pad[i] = block[i] ^ 0x5c;
  ok = ok && EVP_DigestInit_ex(m_outer, Sha256(), nullptr) && EVP_DigestUpdate(m_outer, pad, kBlock);
  OPENSSL_cleanse(block, sizeof block);
  OPENSSL_cleanse(pad, sizeof pad);
  // Both states exist or neither does, so HasKey needs to test only one.
  if (!ok) Clear();
  return ok;
}

void Digester::Digest(const uint8_t* bytes, size_t size, uint8_t* out, size_t outSize) const {
  uint8_t inner[kHash] = {}, outer[kHash] = {};
  unsigned int n = 0;
  EVP_MD_CTX* work = Work();
  const bool ok = m_inner && work && EVP_MD_CTX_copy_ex(work, m_inner) && EVP_DigestUpdate(work, bytes, size) &&
                  EVP_DigestFinal_ex(work, inner, &n) && EVP_MD_CTX_copy_ex(work, m_outer) &&
                  EVP_DigestUpdate(work, inner, kHash) && EVP_DigestFinal_ex(work, outer, &n);
  // Without a key the output is zeros.
  if (!ok) std::memset(outer, 0, sizeof outer);
  std::memcpy(out, outer, outSize < kHash ? outSize : kHash);
}

bool Digester::Matches(const uint8_t* bytes, size_t size, const uint8_t* digest, size_t digestSize) const {
  // Needed before Digest, whose zeros without a key would match a zeroed digest.
  if (!m_inner || digestSize == 0 || digestSize > kHash) return false;
  uint8_t expected[kHash];
  Digest(bytes, size, expected, digestSize);
  return CRYPTO_memcmp(expected, digest, digestSize) == 0;
}

}  // namespace gx::gms
