/*
 * Turns a clear text into a printable sealed form and back with AES-256-GCM, and offers both
 * directions under the configured key file. Both directions derive the same cipher key from the
 * installation key and share one layout: nonce, cipher text, tag. Enciphering checks that the
 * result fits before it seals; deciphering checks the form, then the tag, and only then hands out
 * text. The public functions load the key, make the call and wipe the key again.
 */
#include "stored_secret.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>
#include <string>

#include "gx/connmgr.h"
#include "install_key.h"

namespace gx::conn {
namespace {

constexpr char kPrefix[] = "v1:";
constexpr size_t kPrefixBytes = sizeof kPrefix - 1;
constexpr size_t kNonceBytes = 12, kTagBytes = 16;
// The cipher's key: the installation key's digest of this label, so the key
// that proves connections is never used as a cipher key itself.
constexpr char kLabel[] = "stored secret v1";
// The largest sealed form a 256-byte stored text can hold.
constexpr size_t kMaxSealedBytes = (kStoredSecretArea - 1 - kPrefixBytes) / 4 * 3;

// Creation can give null, so users test `ctx` first; freeing null does nothing.
struct CipherContext {
  CipherContext() : ctx(EVP_CIPHER_CTX_new()) {}
  ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
  EVP_CIPHER_CTX* ctx;
};

// Wipes the bytes it holds when it ends.
struct Wiped {
  explicit Wiped(size_t n) : bytes(n, 0) {}
  ~Wiped() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
  std::vector<uint8_t> bytes;
};

void CipherKey(const std::vector<uint8_t>& installKey, uint8_t* out) { KeyedDigest(installKey, kLabel, out); }

// Strict base64 (RFC 4648 with padding): the decoded bytes, or false. Only
// the canonical form is taken (encoding the bytes again gives the text), so
// a changed character never decodes to the same bytes unnoticed.
bool Decode64(const char* text, size_t length, std::vector<uint8_t>* out) {
  if (length == 0 || length % 4 != 0) return false;
  out->assign(length / 4 * 3, 0);
  const int n = EVP_DecodeBlock(out->data(), reinterpret_cast<const unsigned char*>(text), static_cast<int>(length));
  if (n < 0) return false;
  // The decoder counts padding as zero bytes, so these are cut off: "QQ==" decodes to 3 bytes with
  // 2 of padding, leaving 1.
  const size_t pad = text[length - 1] == '=' ? (text[length - 2] == '=' ? 2 : 1) : 0;
  out->resize(static_cast<size_t>(n) - pad);
  // One byte more than the text, because the encoder also writes a terminating zero.
  std::string again(length + 1, '\0');
  const int m = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(again.data()), out->data(),
                                static_cast<int>(out->size()));
  return m == static_cast<int>(length) && std::memcmp(again.data(), text, length) == 0;
}

}  // namespace

HRESULT EncipherSecret(const std::vector<uint8_t>& installKey, const char* clear, char* out, size_t size) {
  if (!clear || !out || size == 0) return GXE_POINTER;
  // Emptied before any check that can fail, so each later error leaves an empty text. `clear` is
  // read after this and must not be the same area as `out`.
  out[0] = '\0';
  const size_t n = std::strlen(clear);
  // A 161-byte text gives 12 + 161 + 16 = 189 sealed bytes, 252 base64 characters and 255 with the
  // prefix, so it just fills a 256-byte area with its zero. One byte more is refused.
  const size_t sealedBytes = kNonceBytes + n + kTagBytes;
  const size_t storedBytes = kPrefixBytes + (sealedBytes + 2) / 3 * 4;
  if (installKey.empty() || sealedBytes > kMaxSealedBytes || storedBytes + 1 > size) return GXE_CONN_SECRET;
  Wiped key(kKeyedDigestBytes);
  CipherKey(installKey, key.bytes.data());
  std::vector<uint8_t> sealed(sealedBytes, 0);
  uint8_t* nonce = sealed.data();
  uint8_t* body = nonce + kNonceBytes;
  uint8_t* tag = body + n;
  CipherContext c;
  int written = 0, last = 0;
  // A fresh nonce for each call: GCM must not use one twice under the same key. It also makes the
  // same text seal differently each time.
  if (!c.ctx || RAND_bytes(nonce, static_cast<int>(kNonceBytes)) != 1 ||
      EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, key.bytes.data(), nonce) != 1 ||
      EVP_EncryptUpdate(c.ctx, body, &written, reinterpret_cast<const uint8_t*>(clear), static_cast<int>(n)) != 1 ||
      EVP_EncryptFinal_ex(c.ctx, body + written, &last) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagBytes), tag) != 1)
    return GXE_CONN_SECRET;
  std::memcpy(out, kPrefix, kPrefixBytes);
  // Writes the terminating zero too, which the size check above made room for.
  EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out + kPrefixBytes), sealed.data(), static_cast<int>(sealedBytes));
  return GX_OK;
}

HRESULT DecipherSecret(const std::vector<uint8_t>& installKey, const char* stored, char* out, size_t size) {
  if (!stored || !out || size == 0) return GXE_POINTER;
  out[0] = '\0';
  // An area with no zero in its 256 bytes gives 256 here and is refused below, without reading
  // past its end.
  const size_t length = strnlen(stored, kStoredSecretArea);
  std::vector<uint8_t> sealed;
  if (installKey.empty() || length >= kStoredSecretArea || length < kPrefixBytes ||
      std::memcmp(stored, kPrefix, kPrefixBytes) != 0 ||
      !Decode64(stored + kPrefixBytes, length - kPrefixBytes, &sealed) || sealed.size() < kNonceBytes + kTagBytes)
    return GXE_CONN_SECRET;
  // Cannot wrap, since shorter forms were refused above; exactly 28 sealed bytes mean an empty
  // text.
  const size_t n = sealed.size() - kNonceBytes - kTagBytes;
  if (n + 1 > size) return GXE_CONN_SECRET;
  Wiped key(kKeyedDigestBytes), clear(n + 1);
  CipherKey(installKey, key.bytes.data());
  uint8_t* nonce = sealed.data();
  uint8_t* body = nonce + kNonceBytes;
  uint8_t* tag = body + n;
  CipherContext c;
  int written = 0, last = 0;
  // The tag is compared in the final step, so it must be set before that. Until then the
  // deciphered bytes are unproven and stay in `clear`, which is wiped on every return.
  if (!c.ctx || EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, key.bytes.data(), nonce) != 1 ||
      EVP_DecryptUpdate(c.ctx, clear.bytes.data(), &written, body, static_cast<int>(n)) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagBytes), tag) != 1 ||
      EVP_DecryptFinal_ex(c.ctx, clear.bytes.data() + written, &last) != 1)
    return GXE_CONN_SECRET;
  // A zero inside would cut the text short: such a form was not made here.
  if (std::memchr(clear.bytes.data(), 0, n) != nullptr) return GXE_CONN_SECRET;
  std::memcpy(out, clear.bytes.data(), n);
  out[n] = '\0';
  return GX_OK;
}

}  // namespace gx::conn

namespace {

// Clears `out` itself because `call` does not run when the key cannot be loaded. The key is read
// anew each time and wiped after the call, whatever its result.
HRESULT WithConfiguredKey(HRESULT (*call)(const std::vector<uint8_t>&, const char*, char*, size_t), const char* in,
                          char* out, size_t size) {
  if (out && size) out[0] = '\0';
  std::vector<uint8_t> key;
  std::string problem;
  if (gx::conn::LoadInstallKey(gx::conn::ConfiguredKeyFilePath(), &key, &problem) != GX_OK) return GXE_CONN_NOKEY;
  const HRESULT hr = call(key, in, out, size);
  OPENSSL_cleanse(key.data(), key.size());
  return hr;
}

}  // namespace

HRESULT tavoencipherstring(const char* clear, char* out, size_t size) {
  return WithConfiguredKey(gx::conn::EncipherSecret, clear, out, size);
}

HRESULT tavodecipherstring(const char* stored, char* out, size_t size) {
  return WithConfiguredKey(gx::conn::DecipherSecret, stored, out, size);
}
