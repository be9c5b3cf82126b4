/*
 * Builds and checks the group's datagrams: a 16-byte header, the payload, then an 8-byte send time
 * and a 16-byte digest. The sender calls WriteHeader and then WriteTrailer on one buffer, and
 * OpenDatagram undoes both.
 */
#include "gms_datagram.h"

#include <cstring>

#include "gx/bigendian.h"

namespace gx::gms {

namespace {

constexpr size_t kDigestBytes = 16;

}  // namespace

uint16_t DatagramSum(const uint8_t* bytes, size_t size) {
  uint32_t sum = 0;
  for (size_t i = 0; i < size; ++i)
    if (i < 8 || i >= 16) sum += bytes[i];
  // Keeps the low 16 bits: a total of 65537 becomes 1.
  return static_cast<uint16_t>(sum);
}

void WriteHeader(uint8_t* bytes, uint32_t classMask, uint32_t type, uint16_t ownPort, size_t payload) {
  be::put32(bytes, classMask);
  be::put32(bytes + 4, type);
  // Also leaves bytes 12 to 15 at zero in the finished header.
  std::memset(bytes + 8, 0, 8);
  const uint16_t sum = DatagramSum(bytes, GX_GMS_HEADER_BYTES + payload);
  be::put16(bytes + 8, ownPort);
  be::put16(bytes + 10, sum);
}

void WriteTrailer(const Digester& key, uint8_t* bytes, size_t size, uint64_t sendMs) {
  be::put64(bytes + size, sendMs);
  key.Digest(bytes, size + 8, bytes + size + 8, kDigestBytes);
}

Opened OpenDatagram(const Digester& key, const uint8_t* bytes, size_t size) {
  Opened o;
  // Keeps the unsigned subtractions below from wrapping.
  if (size < GX_GMS_HEADER_BYTES + GX_GMS_TRAILER_BYTES) return o;
  const size_t signedPart = size - kDigestBytes;
  const size_t body = size - GX_GMS_TRAILER_BYTES;
  o.classMask = be::get32(bytes);
  o.type = be::get32(bytes + 4);
  o.senderPort = be::get16(bytes + 8);
  if (DatagramSum(bytes, body) != be::get16(bytes + 10)) {
    o.verdict = Verdict::kBadSum;
    return o;
  }
  // Unlike the sum, the digest also covers bytes 8 to 15 and the send time.
  if (!key.Matches(bytes, signedPart, bytes + signedPart, kDigestBytes)) {
    o.verdict = Verdict::kUnproven;
    return o;
  }
  o.sendMs = be::get64(bytes + body);
  o.digestWord = be::get64(bytes + signedPart);
  // Points into the caller's bytes, so it lives only as long as they do.
  o.payload = bytes + GX_GMS_HEADER_BYTES;
  o.payloadSize = body - GX_GMS_HEADER_BYTES;
  o.verdict = Verdict::kGood;
  return o;
}

bool IsEchoProbe(const uint8_t* bytes, size_t size) {
  // Longer datagrams that begin with the probe count as well.
  return size >= 8 && std::memcmp(bytes, kEchoProbe, 8) == 0;
}

}  // namespace gx::gms
