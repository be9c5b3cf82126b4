// The instance list a peer administration server answers to ENUMTES with
// scope 20: after the status prefix a 16-bit entry count, then per entry
// the main engine's address and port (32 bits each), a 16-bit property
// count and the properties (a zero-terminated name, a type tag byte, then
// a zero-terminated text for tag 10, else 4 bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gx::tas {

struct InstanceId {
  uint32_t address = 0, port = 0;
  bool operator==(const InstanceId&) const = default;
};

// The entries of a reply of `length` bytes, read within them. False, with
// *entries empty, for a reply without a whole prefix, with a failure
// status, or whose entries run past its end (a count larger than its
// bytes hold).
bool ReadInstanceList(const uint8_t* reply, size_t length, std::vector<InstanceId>* entries);

}  // namespace gx::tas
