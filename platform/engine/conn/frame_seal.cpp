/*
 * Seals and opens frames with AES-256-GCM through libcrypto. Each cipher is keyed once by Init; a
 * frame then passes through Begin, which sets its nonce and takes in its header, Update for the
 * body, and a last step that writes or checks the tag. Seal and Open run that sequence for a whole
 * body. Make gives both sending ciphers the same key, so a counter value used by one must not be
 * used by the other.
 */
#include "frame_seal.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <new>

#include "gx/bigendian.h"

namespace gx::conn {

namespace {

constexpr int kIvBytes = 12;

// Connections live on threads that nobody joins, which may still seal or
// open a frame while the process exits: libcrypto must not free its tables
// at exit under them. Set as the library loads, before any other use of
// libcrypto in the process decides otherwise.
const bool kCryptoStaysAtExit = OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;

// The nonce is four zero bytes and the big-endian counter: 258 gives ten zero bytes, then 01 02.
// GCM breaks down if a nonce repeats under one key, so a counter value serves one frame.
void IvOf(uint64_t counter, uint8_t* iv) {
  be::put32(iv, 0);
  be::put64(iv + 4, counter);
}

}  // namespace

FrameCipher::~FrameCipher() { EVP_CIPHER_CTX_free(m_ctx); }

bool FrameCipher::Init(const uint8_t* key, bool encrypt) {
  m_encrypt = encrypt;
  m_ctx = EVP_CIPHER_CTX_new();
  if (!m_ctx) return false;
  // The key is set once; each frame sets only its nonce.
  return encrypt ? EVP_EncryptInit_ex(m_ctx, EVP_aes_256_gcm(), nullptr, key, nullptr) == 1
                 : EVP_DecryptInit_ex(m_ctx, EVP_aes_256_gcm(), nullptr, key, nullptr) == 1;
}

bool FrameCipher::Begin(uint64_t counter, const uint8_t* header) {
  uint8_t iv[kIvBytes];
  IvOf(counter, iv);
  int length = 0;
  // The null cipher and key keep what Init set, and the null output makes the header associated
  // data: covered by the tag but not encrypted.
  if (m_encrypt)
    return EVP_EncryptInit_ex(m_ctx, nullptr, nullptr, nullptr, iv) == 1 &&
           EVP_EncryptUpdate(m_ctx, nullptr, &length, header, static_cast<int>(kFrameHeaderBytes)) == 1;
  return EVP_DecryptInit_ex(m_ctx, nullptr, nullptr, nullptr, iv) == 1 &&
         EVP_DecryptUpdate(m_ctx, nullptr, &length, header, static_cast<int>(kFrameHeaderBytes)) == 1;
}

bool FrameCipher::Update(const uint8_t* in, size_t n, uint8_t* out) {
  while (n > 0) {
    // EVP lengths are int, so a longer body goes in pieces: 3,000,000,000 bytes take three. GCM
    // gives out as many bytes as it takes in, hence the length check.
    const int piece = static_cast<int>(std::min<size_t>(n, INT_MAX / 2));
    int length = 0;
    if ((m_encrypt ? EVP_EncryptUpdate(m_ctx, out, &length, in, piece)
                   : EVP_DecryptUpdate(m_ctx, out, &length, in, piece)) != 1 ||
        length != piece)
      return false;
    in += piece;
    out += piece;
    n -= static_cast<size_t>(piece);
  }
  return true;
}

bool FrameCipher::FinishSeal(uint8_t* tag) {
  int length = 0;
  // The tag can be fetched only after the final call, which yields no further bytes in GCM.
  return EVP_EncryptFinal_ex(m_ctx, nullptr, &length) == 1 &&
         EVP_CIPHER_CTX_ctrl(m_ctx, EVP_CTRL_GCM_GET_TAG, static_cast<int>(kSealTagBytes), tag) == 1;
}

bool FrameCipher::Seal(uint64_t counter, const uint8_t* header, const uint8_t* body, size_t n, uint8_t* out) {
  return Begin(counter, header) && Update(body, n, out) && FinishSeal(out + n);
}

bool FrameCipher::Open(uint64_t counter, const uint8_t* header, uint8_t* body, size_t n, const uint8_t* tag) {
  // This decrypts in place before the tag is checked, so the body must not be used until Open
  // returns true.
  if (!Begin(counter, header) || !Update(body, n, body)) return false;
  int length = 0;
  return EVP_CIPHER_CTX_ctrl(m_ctx, EVP_CTRL_GCM_SET_TAG, static_cast<int>(kSealTagBytes),
                             const_cast<uint8_t*>(tag)) == 1 &&
         EVP_DecryptFinal_ex(m_ctx, nullptr, &length) == 1;
}

std::unique_ptr<FrameSeal> FrameSeal::Make(const SessionKeys& keys, Role role) {
  std::unique_ptr<FrameSeal> seal(new (std::nothrow) FrameSeal());
  if (!seal) return nullptr;
  const bool connector = role == Role::Connector;
  const uint8_t* sending = connector ? keys.connectorToAcceptor : keys.acceptorToConnector;
  const uint8_t* receiving = connector ? keys.acceptorToConnector : keys.connectorToAcceptor;
  if (!seal->sendQueued.Init(sending, true) || !seal->sendOwn.Init(sending, true) ||
      !seal->receive.Init(receiving, false))
    return nullptr;
  return seal;
}

}  // namespace gx::conn
