// Secrets kept in the configuration (a directory's bind password, the SMUX
// password): enciphered under a key derived from the installation's key, so
// the stored text reveals nothing to whoever reads the configuration, and a
// changed byte or another installation's key is noticed when it is read.
//
// The stored form is "v1:" and the base64 of a 12-byte random nonce, the
// AES-256-GCM cipher text and its 16-byte tag. The clear text is a
// zero-terminated text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gx/results.h"
#include "gx/types.h"

namespace gx::conn {

// A stored secret is damaged, of another key, or does not fit its area.
constexpr HRESULT GXE_CONN_SECRET = 0x800E0010;

// The largest clear text whose stored form fits a 256-byte area (its zero
// included).
inline constexpr size_t kStoredSecretArea = 256;
inline constexpr size_t kMaxStoredSecretClear = 161;

// Enciphers `clear` under `installKey` into `out` (`size` bytes, the zero
// included). GXE_POINTER for a missing text or area, GXE_CONN_SECRET when
// the stored form does not fit (or without a key); `out` is then empty.
HRESULT EncipherSecret(const std::vector<uint8_t>& installKey, const char* clear, char* out, size_t size);
// Deciphers a stored form made by EncipherSecret under the same key. Any
// other text, a changed byte, another key or a clear text that does not
// fit `size` gives GXE_CONN_SECRET; `out` is then empty.
HRESULT DecipherSecret(const std::vector<uint8_t>& installKey, const char* stored, char* out, size_t size);

}  // namespace gx::conn

// The same under the installation's configured key file (CONN "KeyFile"),
// read at each call. GXE_CONN_NOKEY when it cannot be read.
HRESULT tavoencipherstring(const char* clear, char* out, size_t size);
HRESULT tavodecipherstring(const char* stored, char* out, size_t size);
