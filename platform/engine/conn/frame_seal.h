// Sealed frames: after the key proof every frame is its 16-byte header in
// clear, then its body encrypted with AES-256-GCM, then the 16-byte tag. The
// header (which gives the body's length) is the associated data, so no bit
// of a frame can change unseen; the nonce is a 64-bit count of the frames
// sent in that direction, which neither side sends, so a frame replayed,
// dropped or moved fails to open. Each direction has its own key
// (SessionKeys), so the two counts never share a nonce.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "key_proof.h"

struct evp_cipher_ctx_st;

namespace gx::conn {

inline constexpr size_t kSealTagBytes = 16;

// One direction's cipher: a key and a context of its own. Not thread-safe;
// a connection keeps one for each thread that may seal or open at once.
class FrameCipher {
 public:
  FrameCipher() = default;
  ~FrameCipher();
  FrameCipher(const FrameCipher&) = delete;
  FrameCipher& operator=(const FrameCipher&) = delete;

  // False when the cipher cannot be set up.
  bool Init(const uint8_t* key, bool encrypt);

  // Seals `n` bytes of `body` as frame number `counter` under `header`
  // (kFrameHeaderBytes): `out` gets n bytes and then the tag.
  bool Seal(uint64_t counter, const uint8_t* header, const uint8_t* body, size_t n, uint8_t* out);
  // The same in pieces, for a body too large to copy at once: Begin, Update
  // for each piece in order (out may be in), Finish writes the tag.
  bool Begin(uint64_t counter, const uint8_t* header);
  bool Update(const uint8_t* in, size_t n, uint8_t* out);
  bool FinishSeal(uint8_t* tag);
  // Opens frame number `counter` in place; false when it was not sealed so
  // (the body then holds nothing of use).
  bool Open(uint64_t counter, const uint8_t* header, uint8_t* body, size_t n, const uint8_t* tag);

 private:
  evp_cipher_ctx_st* m_ctx = nullptr;
  bool m_encrypt = true;
};

// The ciphers of one connection's end: frames it sends and frames it reads.
struct FrameSeal {
  FrameCipher sendQueued;  // frames sealed into the send queue (under its lock)
  FrameCipher sendOwn;     // the writer's own frame, sealed outside the lock
  FrameCipher receive;     // the reader's

  // Null when a cipher cannot be set up.
  static std::unique_ptr<FrameSeal> Make(const SessionKeys& keys, Role role);
};

}  // namespace gx::conn
