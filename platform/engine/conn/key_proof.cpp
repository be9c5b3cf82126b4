#include "key_proof.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <cstring>

#include "gx/connmgr.h"

namespace gx::conn {

void KeyProof(const std::vector<uint8_t>& key, Role role, const uint8_t* connectorNonce,
              const uint8_t* acceptorNonce, uint8_t* out) {
  static constexpr char kLabel[] = "gxconn key proof";
  uint8_t message[sizeof kLabel + 1 + 2 * kNonceBytes];
  std::memcpy(message, kLabel, sizeof kLabel);
  message[sizeof kLabel] = static_cast<uint8_t>(role);
  std::memcpy(message + sizeof kLabel + 1, connectorNonce, kNonceBytes);
  std::memcpy(message + sizeof kLabel + 1 + kNonceBytes, acceptorNonce, kNonceBytes);
  unsigned int length = kProofBytes;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), message, sizeof message, out, &length);
}

HRESULT ProveKey(int fd, const std::vector<uint8_t>& key, Role role, Deadline deadline) {
  uint8_t mine[kHelloBytes];
  std::memcpy(mine, kHelloMark, sizeof kHelloMark);
  if (RAND_bytes(mine + sizeof kHelloMark, kNonceBytes) != 1) return GXE_CONN_NOKEY;
  iovec hello{mine, sizeof mine};
  if (HRESULT hr = WriteFull(fd, &hello, 1, deadline); hr != GX_OK) return hr;

  uint8_t theirs[kHelloBytes];
  if (HRESULT hr = ReadFull(fd, theirs, sizeof theirs, deadline); hr != GX_OK) return hr;
  if (std::memcmp(theirs, kHelloMark, sizeof kHelloMark) != 0) return GXE_CONN_PROOF;

  const uint8_t* myNonce = mine + sizeof kHelloMark;
  const uint8_t* theirNonce = theirs + sizeof kHelloMark;
  bool connector = role == Role::Connector;
  const uint8_t* connectorNonce = connector ? myNonce : theirNonce;
  const uint8_t* acceptorNonce = connector ? theirNonce : myNonce;
  if (CRYPTO_memcmp(myNonce, theirNonce, kNonceBytes) == 0) return GXE_CONN_PROOF;  // a reflected hello

  uint8_t proof[kProofBytes];
  KeyProof(key, role, connectorNonce, acceptorNonce, proof);
  iovec out{proof, sizeof proof};
  if (HRESULT hr = WriteFull(fd, &out, 1, deadline); hr != GX_OK) return hr;

  uint8_t expected[kProofBytes];
  KeyProof(key, connector ? Role::Acceptor : Role::Connector, connectorNonce, acceptorNonce, expected);
  uint8_t got[kProofBytes];
  if (HRESULT hr = ReadFull(fd, got, sizeof got, deadline); hr != GX_OK) return hr;
  return CRYPTO_memcmp(got, expected, kProofBytes) == 0 ? GX_OK : GXE_CONN_PROOF;
}

}  // namespace gx::conn
