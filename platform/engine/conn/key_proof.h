// The key proof that opens every connection, before any message: each side
// sends a hello (a 4-byte mark and 32 fresh random bytes), then an HMAC-SHA256
// under the installation key of both sides' random bytes and its own role.
// Each side checks the other's; the role byte keeps a side from answering
// with the other's own proof, and fresh random bytes keep an old exchange
// from being replayed.
#pragma once

#include <cstdint>
#include <vector>

#include "frame.h"
#include "gx/types.h"

namespace gx::conn {

enum class Role : uint8_t { Connector = 'C', Acceptor = 'A' };

inline constexpr uint8_t kHelloMark[4] = {'G', 'X', 'C', '1'};
inline constexpr size_t kNonceBytes = 32;
inline constexpr size_t kHelloBytes = sizeof kHelloMark + kNonceBytes;
inline constexpr size_t kProofBytes = 32;

// Runs the exchange on a connected socket. 0 when the peer proved the key;
// GXE_CONN_PROOF for a wrong hello or proof, GXE_CONN_TIMEOUT when the
// deadline passed, GXE_CONN_CLOSED when the peer went away.
HRESULT ProveKey(int fd, const std::vector<uint8_t>& key, Role role, Deadline deadline);

// The proof of `role` over the two hellos' random bytes (exposed for tests
// that play a peer by hand).
void KeyProof(const std::vector<uint8_t>& key, Role role, const uint8_t* connectorNonce,
              const uint8_t* acceptorNonce, uint8_t* out);

}  // namespace gx::conn
