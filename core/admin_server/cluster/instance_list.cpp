/*
 * Reads a peer's instance list without ever stepping past the reply's end. The status prefix is
 * checked first, then a reader walks the entries, keeping address and port and stepping over the
 * properties.
 */
#include "instance_list.h"

#include <cstring>

#include "gx/admin_wire.h"
#include "gx/bigendian.h"

namespace gx::tas {
namespace {

// A zero-terminated text within the reader's bytes: false when its zero
// is missing.
bool SkipText(gx::be::Reader& reader) {
  const uint8_t* start = reader.position();
  const size_t left = reader.remaining();
  const void* zero = left ? std::memchr(start, 0, left) : nullptr;
  if (!zero) return false;
  const uint8_t* skipped = nullptr;
  // The added 1 takes the zero as well: for "ab" the zero lies at offset 2, so 3 bytes are passed.
  return reader.bytes(skipped, static_cast<size_t>(static_cast<const uint8_t*>(zero) - start) + 1);
}

}  // namespace

bool ReadInstanceList(const uint8_t* reply, size_t length, std::vector<InstanceId>* entries) {
  entries->clear();
  if (!reply || length > 0xFFFFFFFFu) return false;
  uint8_t status = 1;
  const unsigned long prefix =
      GXCheckOutPrefix(reply, static_cast<unsigned long>(length), &status, nullptr, 0);
  if (prefix == 0 || status != 0) return false;
  gx::be::Reader reader(reply + prefix, length - prefix);
  uint16_t count = 0;
  if (!reader.u16(count)) return false;
  // Collected apart from *entries, so a reply that breaks off in a later entry still leaves the
  // caller's list empty.
  std::vector<InstanceId> read;
  for (uint16_t i = 0; i < count; ++i) {
    InstanceId id;
    uint16_t properties = 0;
    if (!reader.u32(id.address) || !reader.u32(id.port) || !reader.u16(properties)) return false;
    for (uint16_t p = 0; p < properties; ++p) {
      uint8_t tag = 0;
      const uint8_t* number = nullptr;
      if (!SkipText(reader) || !reader.u8(tag)) return false;
      if (tag == 10 ? !SkipText(reader) : !reader.bytes(number, 4)) return false;
    }
    read.push_back(id);
  }
  *entries = std::move(read);
  return true;
}

}  // namespace gx::tas
