/*
 * Runs the mutual proof of the installation key and derives the session keys from it. KeyExchange
 * is a state machine: Take consumes one message of Wanted() bytes, moves from hello to proof to
 * done, and leaves any answer in Output(). Both ends build the same transcript, which feeds the
 * proofs and the key derivation, so a difference in either hello or in the dialled engine makes
 * the proof fail. A table shared by the process lists the handshakes in progress and lets an
 * exchange recognise hellos made here. ProveKey drives an exchange over a blocking socket.
 */
#include "key_proof.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "gx/bigendian.h"
#include "gx/connmgr.h"

namespace gx::conn {

namespace {

constexpr size_t kNonceAt = sizeof kHelloMark;
constexpr size_t kIdentityAt = kNonceAt + kNonceBytes;
// A hello is 4 + 32 + 6 = 42 bytes, so the transcript is 2 * 42 + 6 = 90.
constexpr size_t kTranscriptBytes = 2 * kHelloBytes + kIdentityBytes;

// The handshakes of this process in progress, by their hellos' random
// bytes: a hello that carries one of them came from this process.
struct Handshake {
  const KeyExchange* exchange;
  // Points into the exchange's own hello buffer, so the entry must be removed before the exchange
  // is destroyed.
  const uint8_t* nonce;
  Role role;
  EngineIdentity self;
  EngineIdentity dialled;
};

struct Handshakes {
  std::mutex mutex;
  std::vector<Handshake> open;

  void Add(const Handshake& h) {
    std::lock_guard<std::mutex> hold(mutex);
    open.push_back(h);
  }
  void Remove(const KeyExchange* exchange) {
    std::lock_guard<std::mutex> hold(mutex);
    std::erase_if(open, [&](const Handshake& h) { return h.exchange == exchange; });
  }
  // Whether a hello with `nonce` may reach `self`: not when it is another of
  // this process's handshakes, unless that one is the other end of a
  // connection of this process to itself.
  bool Allowed(const KeyExchange* self, Role role, EngineIdentity own, EngineIdentity dialled,
               const uint8_t* nonce) {
    std::lock_guard<std::mutex> hold(mutex);
    for (const Handshake& h : open) {
      // An exchange's own entry is skipped here; TakeHello tests for its own hello coming back
      // separately.
      if (h.exchange == self || CRYPTO_memcmp(h.nonce, nonce, kNonceBytes) != 0) continue;
      // If this process dials its own engine A, the connector's entry has dialled A and the
      // acceptor is A, so the hello passes. If it dialled B and the hello turns up at A, it was
      // relayed and is refused. The next line is the same test seen from the connector.
      if (role == Role::Acceptor) return h.role == Role::Connector && h.dialled == own;
      return h.role == Role::Acceptor && h.self == dialled;
    }
    return true;
  }
};

Handshakes& Open() {
  static Handshakes& table = *new Handshakes();  // outlives every exchange
  return table;
}

void EncodeIdentity(EngineIdentity identity, uint8_t* out) {
  be::put32(out, identity.address);
  be::put16(out + 4, identity.port);
}

EngineIdentity DecodeIdentity(const uint8_t* in) { return {be::get32(in), be::get16(in + 4)}; }

}  // namespace

void EncodeHello(const uint8_t* nonce, EngineIdentity identity, uint8_t* out) {
  std::memcpy(out, kHelloMark, sizeof kHelloMark);
  std::memcpy(out + kNonceAt, nonce, kNonceBytes);
  EncodeIdentity(identity, out + kIdentityAt);
}

// An acceptor stores its own identity as the dialled one, so both ends put the same value in the
// transcript when the connector reached the engine it meant to.
KeyExchange::KeyExchange(const std::vector<uint8_t>& key, Role role, EngineIdentity self, EngineIdentity dialled,
                         IdentityCheck check)
    : m_key(key), m_role(role), m_self(self), m_dialled(role == Role::Connector ? dialled : self),
      m_check(std::move(check)) {
  if (m_role == Role::Connector) {
    MakeHello(m_mine);
    // MakeHello may have failed for want of random bytes; a failed exchange must have nothing to
    // send.
    if (m_state != State::kFailed) m_out.assign(m_mine, m_mine + kHelloBytes);
  }
}

KeyExchange::~KeyExchange() {
  // The table entry goes first, because it points into this object. OPENSSL_cleanse is used since
  // a plain memset just before the memory is released may be optimised away.
  if (m_registered) Open().Remove(this);
  OPENSSL_cleanse(&m_keys, sizeof m_keys);
  OPENSSL_cleanse(const_cast<uint8_t*>(m_key.data()), m_key.size());
}

void KeyExchange::MakeHello(uint8_t* out) {
  uint8_t nonce[kNonceBytes];
  if (RAND_bytes(nonce, sizeof nonce) != 1) {
    Fail("no random bytes");
    return;
  }
  EncodeHello(nonce, m_self, out);
  // The table keeps a pointer into out, so out must be a buffer that lives as long as the entry,
  // as m_mine does.
  Open().Add({this, out + kNonceAt, m_role, m_self, m_dialled});
  m_registered = true;
}

size_t KeyExchange::Wanted() const {
  switch (m_state) {
    case State::kHello: return kHelloBytes;
    case State::kProof: return kProofBytes;
    default: return 0;
  }
}

// Only the pointer to the problem is kept, so pass a string literal. Clearing the output keeps a
// refused exchange from sending an answer it had already prepared.
HRESULT KeyExchange::Fail(const char* problem) {
  m_state = State::kFailed;
  m_problem = problem;
  m_out.clear();
  return GXE_CONN_PROOF;
}

HRESULT KeyExchange::Take(const uint8_t* message) {
  switch (m_state) {
    case State::kHello: return TakeHello(message);
    case State::kProof: return TakeProof(message);
    case State::kDone: return GX_OK;
    case State::kFailed: break;
  }
  return GXE_CONN_PROOF;
}

HRESULT KeyExchange::TakeHello(const uint8_t* hello) {
  // The first three bytes tell an engine of another version from a stranger: "GXC1" is reported as
  // another version, "HTTP" as no hello.
  if (std::memcmp(hello, kHelloMark, 3) == 0 && hello[3] != kHelloMark[3])
    return Fail("a hello of another version");
  if (std::memcmp(hello, kHelloMark, sizeof kHelloMark) != 0) return Fail("no hello");
  // The whole hello is kept, because the transcript needs it byte for byte. The identity read from
  // it is only a claim until the proof is checked.
  std::memcpy(m_theirs, hello, kHelloBytes);
  m_peer = DecodeIdentity(hello + kIdentityAt);
  const uint8_t* nonce = hello + kNonceAt;
  // An acceptor has made no hello yet at this point, so this can catch only a connector.
  if (m_registered && CRYPTO_memcmp(nonce, m_mine + kNonceAt, kNonceBytes) == 0)
    return Fail("its own hello came back");
  if (!Open().Allowed(this, m_role, m_self, m_dialled, nonce)) return Fail("a hello of another handshake of this process");
  if (m_role == Role::Connector) {
    if (m_peer != m_dialled) return Fail("the engine answering is not the one dialled");
    m_state = State::kProof;
    uint8_t proof[kProofBytes];
    Proof(Role::Connector, proof);
    m_out.assign(proof, proof + kProofBytes);
    return GX_OK;
  }
  // The identity is checked before the acceptor makes its hello, so a connector refused here gets
  // no answer.
  if (!m_peer.IsTool() && m_check && !m_check(m_peer)) return Fail("an engine the installation does not list");
  MakeHello(m_mine);
  if (m_state == State::kFailed) return GXE_CONN_PROOF;
  m_state = State::kProof;
  m_out.assign(m_mine, m_mine + kHelloBytes);
  return GX_OK;
}

HRESULT KeyExchange::TakeProof(const uint8_t* proof) {
  uint8_t expected[kProofBytes];
  // The role byte is part of the proof, so an end that is sent its own proof back does not accept
  // it.
  Proof(m_role == Role::Connector ? Role::Acceptor : Role::Connector, expected);
  if (CRYPTO_memcmp(proof, expected, kProofBytes) != 0) return Fail("a wrong proof");
  if (m_role == Role::Acceptor) {
    // Only now, with the connector's proof checked, does the acceptor prove.
    uint8_t mine[kProofBytes];
    Proof(Role::Acceptor, mine);
    m_out.assign(mine, mine + kProofBytes);
  }
  DeriveKeys();
  // If the derivation failed, Fail has also dropped the acceptor's proof from the output, so the
  // connector does not take the exchange for complete.
  if (m_state == State::kFailed) return GXE_CONN_PROOF;
  m_state = State::kDone;
  // The random bytes stay listed until the exchange is done, so a relayed copy of this hello is
  // recognised throughout.
  if (m_registered) {
    Open().Remove(this);
    m_registered = false;
  }
  return GX_OK;
}

namespace {

// The connector's hello comes first whichever end is computing; callers swap their own and the
// peer's to fit.
void Transcript(const uint8_t* connectorHello, const uint8_t* acceptorHello, EngineIdentity dialled, uint8_t* out) {
  std::memcpy(out, connectorHello, kHelloBytes);
  std::memcpy(out + kHelloBytes, acceptorHello, kHelloBytes);
  EncodeIdentity(dialled, out + 2 * kHelloBytes);
}

}  // namespace

// Computes either role's proof from either end, so the same code makes a proof and checks the
// peer's. The message is the label with its closing zero (19 bytes), the role byte and the
// transcript (90), 110 bytes in all.
void KeyExchange::Proof(Role role, uint8_t* out) const {
  static constexpr char kLabel[] = "gxconn key proof 2";
  uint8_t message[sizeof kLabel + 1 + kTranscriptBytes];
  std::memcpy(message, kLabel, sizeof kLabel);
  message[sizeof kLabel] = static_cast<uint8_t>(role);
  const bool connector = m_role == Role::Connector;
  Transcript(connector ? m_mine : m_theirs, connector ? m_theirs : m_mine, m_dialled, message + sizeof kLabel + 1);
  unsigned int length = kProofBytes;
  if (!HMAC(EVP_sha256(), m_key.data(), static_cast<int>(m_key.size()), message, sizeof message, out, &length))
    std::memset(out, 0, kProofBytes);
}

void KeyExchange::DeriveKeys() {
  uint8_t transcript[kTranscriptBytes];
  const bool connector = m_role == Role::Connector;
  Transcript(connector ? m_mine : m_theirs, connector ? m_theirs : m_mine, m_dialled, transcript);
  // The salt covers both hellos' random bytes, so each connection gets fresh keys although the
  // installation key stays the same. The two info strings then separate the directions.
  uint8_t salt[SHA256_DIGEST_LENGTH];
  SHA256(transcript, sizeof transcript, salt);
  auto derive = [&](const char* info, uint8_t* out) {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr);
    size_t length = kSessionKeyBytes;
    bool ok = ctx && EVP_PKEY_derive_init(ctx) == 1 && EVP_PKEY_CTX_set_hkdf_md(ctx, EVP_sha256()) == 1 &&
              EVP_PKEY_CTX_set1_hkdf_salt(ctx, salt, sizeof salt) == 1 &&
              EVP_PKEY_CTX_set1_hkdf_key(ctx, m_key.data(), static_cast<int>(m_key.size())) == 1 &&
              EVP_PKEY_CTX_add1_hkdf_info(ctx, reinterpret_cast<const unsigned char*>(info),
                                          static_cast<int>(std::strlen(info))) == 1 &&
              EVP_PKEY_derive(ctx, out, &length) == 1 && length == kSessionKeyBytes;
    EVP_PKEY_CTX_free(ctx);
    return ok;
  };
  if (!derive("gxconn connector to acceptor", m_keys.connectorToAcceptor) ||
      !derive("gxconn acceptor to connector", m_keys.acceptorToConnector))
    Fail("the session keys cannot be derived");
}

HRESULT ProveKey(int fd, KeyExchange& exchange, Deadline deadline) {
  uint8_t message[std::max(kHelloBytes, kProofBytes)];
  for (;;) {
    // Output is sent before Wanted() is looked at, because an acceptor's last proof is still
    // waiting when its state is already done. A connector writes 42 bytes, reads 42, writes 32 and
    // reads 32; an acceptor does the reverse.
    if (!exchange.Output().empty()) {
      iovec out{const_cast<uint8_t*>(exchange.Output().data()), exchange.Output().size()};
      if (HRESULT hr = WriteFull(fd, &out, 1, deadline); hr != GX_OK) return hr;
      exchange.Sent();
    }
    // The two message sizes differ, so wanted also tells below whether the peer closed at the
    // hello or at the proof.
    const size_t wanted = exchange.Wanted();
    if (wanted == 0) return exchange.Done() ? GX_OK : GXE_CONN_PROOF;
    if (HRESULT hr = ReadFull(fd, message, wanted, deadline); hr != GX_OK) {
      // An acceptor closes on a connector whose proof it refused, without
      // a word: for the connector that is a refusal.
      if (hr == GXE_CONN_CLOSED && exchange.GetRole() == Role::Connector && wanted == kProofBytes)
        return exchange.Refuse("the peer refused this end's proof");
      return hr;
    }
    if (HRESULT hr = exchange.Take(message); hr != GX_OK) return hr;
  }
}

}  // namespace gx::conn
