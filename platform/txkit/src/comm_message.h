// The messages kits exchange about their transactions: a version byte, the
// kind, one value byte and the global transaction id, every length checked.
//   byte 0  version (1)
//   byte 1  kind (CommKind)
//   byte 2  value: the vote of a VOTE, the outcome of a REPLY, else 0
//   byte 3  length of the global id (16)
//   ...     the global id
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "transaction.h"

namespace txkit {

constexpr uint8_t kCommVersion = 1;

enum class CommKind : uint8_t {
  kRequest = 1,  // with a call: the caller's transaction
  kReply = 2,    // with its reply: value 0 the callee goes on, 1 it rolled back
  kPrepare = 3,  // superior to subordinate
  kVote = 4,     // subordinate to superior: value CommVote
  kCommit = 5,
  kAbort = 6,
  kAck = 7,      // subordinate to superior: the commit is carried out
  kQuery = 8,    // subordinate in doubt to superior: what was decided?
};

enum CommVote : uint8_t { kVoteNo = 0, kVoteYes = 1, kVoteReadOnly = 2 };

struct CommMessage {
  CommKind kind;
  uint8_t value;
  uint8_t gtrid[kGtridBytes];
};

constexpr size_t kCommMessageBytes = 4 + kGtridBytes;

// Reads a message; false for bytes that are not one (an unknown version or
// kind, a value out of range, a short or long message).
bool ParseCommMessage(const void* data, size_t length, CommMessage* out);
std::string FormatCommMessage(CommKind kind, uint8_t value, const uint8_t* gtrid);
const char* CommKindName(CommKind kind);

}  // namespace txkit
