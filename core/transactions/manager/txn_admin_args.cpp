// The administration commands' argument reader (txn_admin_args.h).
#include "txn_admin_args.h"

#include <cstring>

#include "gx/bigendian.h"

namespace {

constexpr size_t kMaxRepeat = 256;

// The layout's tokens from `at` up to the matching "]" (or the end).
bool ReadTokens(const char*& at, gx::be::Reader& reader, std::vector<GXTxnArg>* args, int depth) {
  while (*at) {
    while (*at == ' ') ++at;
    if (!*at) break;
    if (*at == ']') {
      ++at;
      return depth > 0;
    }
    if (*at == '[') {
      ++at;
      const uint32_t count = args->empty() ? 0 : args->back().number;
      if (depth > 0 || count > kMaxRepeat || count > reader.remaining()) return false;
      const char* body = at;
      if (count == 0) {
        // Nothing to repeat: skip the group.
        while (*at && *at != ']') ++at;
        if (*at == ']') ++at;
        continue;
      }
      for (uint32_t i = 0; i < count; ++i) {
        at = body;
        if (!ReadTokens(at, reader, args, depth + 1)) return false;
      }
      continue;
    }
    GXTxnArg arg;
    if (std::strncmp(at, "u16", 3) == 0) {
      uint16_t v = 0;
      if (!reader.u16(v)) return false;
      arg.number = v;
      at += 3;
    } else if (std::strncmp(at, "u32", 3) == 0) {
      if (!reader.u32(arg.number)) return false;
      at += 3;
    } else if (*at == 't') {
      if (!reader.text(arg.text)) return false;
      ++at;
    } else {
      return false;  // a layout of this file that does not read
    }
    args->push_back(std::move(arg));
  }
  return depth == 0;
}

}  // namespace

bool GXTxnReadArgs(const char* layout, const uint8_t* data, size_t size, std::vector<GXTxnArg>* args) {
  args->clear();
  gx::be::Reader reader(data, data ? size : 0);
  const char* at = layout;
  return ReadTokens(at, reader, args, 0);
}
