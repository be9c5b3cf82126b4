// The instance list of a peer administration server's ENUMTES reply, read
// within its bytes: every entry taken fits them.
#include <cstdint>
#include <vector>

#include "instance_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  std::vector<gx::tas::InstanceId> entries;
  const bool read = gx::tas::ReadInstanceList(data, size, &entries);
  // Each entry takes at least its address, port and property count.
  if (entries.size() * 10 > size || (!read && !entries.empty())) __builtin_trap();
  return 0;
}
