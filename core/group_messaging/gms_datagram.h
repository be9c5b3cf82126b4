// The datagram of a group: its header, the sum the header carries, and the
// trailer that proves it (send time and keyed digest). Pure functions over
// bytes, shared by the sending and the receiving side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gms_digest.h"
#include "gx/gms.h"

namespace gx::gms {

// The 16-bit sum of the bytes, bytes 8 to 15 of the datagram taken as 0.
// `bytes` is the datagram from its first byte (header and payload).
uint16_t DatagramSum(const uint8_t* bytes, size_t size);

// Writes the header for the class mask, type and own port in front of the
// payload that stands at bytes + 16 (`payload` bytes), with its sum.
void WriteHeader(uint8_t* bytes, uint32_t classMask, uint32_t type, uint16_t ownPort, size_t payload);

// Appends the trailer after header and payload (`size` bytes): the send
// time and the first 16 bytes of the digest under `key` over everything
// before them (zeros without a key). The room behind the datagram must hold GX_GMS_TRAILER_BYTES.
void WriteTrailer(const Digester& key, uint8_t* bytes, size_t size, uint64_t sendMs);

// What a receiver makes of a datagram of `size` bytes.
enum class Verdict {
  kGood,
  kShort,       // no room for header and trailer
  kBadSum,      // the header's sum does not match
  kUnproven,    // the digest does not match the key
};
struct Opened {
  Verdict verdict = Verdict::kShort;
  uint32_t classMask = 0;
  uint32_t type = 0;
  uint16_t senderPort = 0;
  uint64_t sendMs = 0;
  uint64_t digestWord = 0;  // the digest's first 8 bytes: tells datagrams of one millisecond apart
  const uint8_t* payload = nullptr;
  size_t payloadSize = 0;
};
// Checks size, sum and digest (in that order) and reads the fields. The
// time is read but not judged: that needs the receiver's clock and its
// record of the sender.
Opened OpenDatagram(const Digester& key, const uint8_t* bytes, size_t size);

// The echo probe and its answer.
inline constexpr char kEchoProbe[] = "BAS_ECHO";  // 8 bytes in, the 9 with the zero back
bool IsEchoProbe(const uint8_t* bytes, size_t size);

}  // namespace gx::gms
