// The key proof that opens every connection, before any message.
//
//   connector -> acceptor   hello: mark "GXC2", 32 fresh random bytes, the
//                           sender's engine identity (IPv4 address, port;
//                           0:0 from a process without a listener)
//   acceptor -> connector   hello, the same form
//   connector -> acceptor   proof: HMAC-SHA256 under the installation key of
//                           the role 'C' and the transcript
//   acceptor -> connector   proof of the role 'A', sent only after the
//                           connector's proof checked out
//
// The transcript is both whole hellos and the address the connector dialled
// (for the acceptor: its own identity), so a proof made for one pair of ends
// is worth nothing between two others: a hello relayed from one of this
// process's connections to one of its listeners does not prove. The
// connector takes only the engine it dialled; the acceptor takes an engine
// its check knows, or 0:0 (a tool). A hello whose random bytes are those of
// another handshake of this process is refused, except for the two ends of
// one connection of a process to itself.
//
// After the proof each direction has its own key, derived from the
// installation key and the transcript with HKDF-SHA256 (frame_seal.h).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "frame.h"
#include "gx/types.h"

namespace gx::conn {

enum class Role : uint8_t { Connector = 'C', Acceptor = 'A' };

// Which engine an end of a connection is, as ENG\<n> Host and Port give it.
struct EngineIdentity {
  uint32_t address = 0;  // IPv4, host order
  uint16_t port = 0;
  bool IsTool() const { return address == 0 && port == 0; }
  bool operator==(const EngineIdentity&) const = default;
};

inline constexpr uint8_t kHelloMark[4] = {'G', 'X', 'C', '2'};
inline constexpr size_t kNonceBytes = 32;
inline constexpr size_t kIdentityBytes = 6;
inline constexpr size_t kHelloBytes = sizeof kHelloMark + kNonceBytes + kIdentityBytes;
inline constexpr size_t kProofBytes = 32;
inline constexpr size_t kSessionKeyBytes = 32;

// The keys of one connection after the proof, one per direction.
struct SessionKeys {
  uint8_t connectorToAcceptor[kSessionKeyBytes];
  uint8_t acceptorToConnector[kSessionKeyBytes];
};

// The acceptor's check of a connector's identity (0:0 is always taken).
using IdentityCheck = std::function<bool(const EngineIdentity&)>;

// One end's side of the exchange, fed the peer's messages one at a time;
// it does no I/O itself, so a blocking connector and a listener's event
// loop drive it alike. Not thread-safe.
class KeyExchange {
 public:
  // `self` is what this end's hello says. A connector gives the engine it
  // dialled as `dialled`; an acceptor gives nothing there (it uses `self`)
  // and a check of the connector's identity (none: every identity passes).
  KeyExchange(const std::vector<uint8_t>& key, Role role, EngineIdentity self, EngineIdentity dialled,
              IdentityCheck check = {});
  ~KeyExchange();
  KeyExchange(const KeyExchange&) = delete;
  KeyExchange& operator=(const KeyExchange&) = delete;

  // Bytes to send now (a connector's hello at once); taken with Sent().
  const std::vector<uint8_t>& Output() const { return m_out; }
  void Sent() { m_out.clear(); }
  // The size of the peer's next message; 0 once done or failed.
  size_t Wanted() const;
  // The peer's next message, exactly Wanted() bytes. GX_OK while the
  // exchange goes on or is done; GXE_CONN_PROOF (with Problem()) when the
  // peer is refused.
  HRESULT Take(const uint8_t* message);
  bool Done() const { return m_state == State::kDone; }
  const char* Problem() const { return m_problem; }
  // Ends the exchange as refused (the driver saw the peer refuse it).
  HRESULT Refuse(const char* problem) { return Fail(problem); }
  // The peer's proven identity and the session keys, once done.
  EngineIdentity Peer() const { return m_peer; }
  const SessionKeys& Keys() const { return m_keys; }
  Role GetRole() const { return m_role; }

 private:
  enum class State { kHello, kProof, kDone, kFailed };
  HRESULT Fail(const char* problem);
  HRESULT TakeHello(const uint8_t* hello);
  HRESULT TakeProof(const uint8_t* proof);
  void MakeHello(uint8_t* out);
  void Proof(Role role, uint8_t* out) const;
  void DeriveKeys();

  const std::vector<uint8_t> m_key;  // a copy: the caller's may not outlive the exchange
  const Role m_role;
  const EngineIdentity m_self;
  const EngineIdentity m_dialled;
  const IdentityCheck m_check;
  State m_state = State::kHello;
  const char* m_problem = "";
  bool m_registered = false;
  uint8_t m_mine[kHelloBytes] = {};
  uint8_t m_theirs[kHelloBytes] = {};
  EngineIdentity m_peer;
  SessionKeys m_keys{};
  std::vector<uint8_t> m_out;
};

// Runs the exchange on a connected, blocking socket. GX_OK when the peer
// proved the key; GXE_CONN_PROOF for a wrong hello or proof (the reason in
// exchange.Problem()), GXE_CONN_TIMEOUT when the deadline passed,
// GXE_CONN_CLOSED when the peer went away.
HRESULT ProveKey(int fd, KeyExchange& exchange, Deadline deadline);

// A hello as the exchange writes it (for tests that play a peer by hand).
void EncodeHello(const uint8_t* nonce, EngineIdentity identity, uint8_t* out);

}  // namespace gx::conn
