// The messages between kits (comm_message.h).
#include "comm_message.h"

#include <cstring>

namespace txkit {

// Fills `out` only after the length, header and value checks have passed, so a refused message
// leaves it untouched. The exact length is checked first because the fixed offsets read below
// depend on it.
bool ParseCommMessage(const void* data, size_t length, CommMessage* out) {
  if (!data || length != kCommMessageBytes) return false;
  const auto* p = static_cast<const uint8_t*>(data);
  if (p[0] != kCommVersion || p[3] != kGtridBytes) return false;
  if (p[1] < static_cast<uint8_t>(CommKind::kRequest) || p[1] > static_cast<uint8_t>(CommKind::kQuery)) return false;
  const auto kind = static_cast<CommKind>(p[1]);
  const uint8_t value = p[2];
  // A VOTE may carry 0 to 2 and a REPLY 0 or 1, while the other kinds must carry 0. A COMMIT with
  // value 1 is therefore refused.
  const uint8_t maxValue = kind == CommKind::kVote ? kVoteReadOnly : kind == CommKind::kReply ? 1 : 0;
  if (value > maxValue) return false;
  out->kind = kind;
  out->value = value;
  std::memcpy(out->gtrid, p + 4, kGtridBytes);
  return true;
}

// Checks nothing: a value too large for its kind is written as it is, and ParseCommMessage refuses
// it. `gtrid` must point to kGtridBytes bytes.
std::string FormatCommMessage(CommKind kind, uint8_t value, const uint8_t* gtrid) {
  std::string m(kCommMessageBytes, '\0');
  m[0] = static_cast<char>(kCommVersion);
  m[1] = static_cast<char>(kind);
  m[2] = static_cast<char>(value);
  m[3] = static_cast<char>(kGtridBytes);
  std::memcpy(m.data() + 4, gtrid, kGtridBytes);
  return m;
}

const char* CommKindName(CommKind kind) {
  switch (kind) {
    case CommKind::kRequest: return "REQUEST";
    case CommKind::kReply: return "REPLY";
    case CommKind::kPrepare: return "PREPARE";
    case CommKind::kVote: return "VOTE";
    case CommKind::kCommit: return "COMMIT";
    case CommKind::kAbort: return "ABORT";
    case CommKind::kAck: return "ACK";
    case CommKind::kQuery: return "QUERY";
  }
  return "?";
}

}  // namespace txkit
