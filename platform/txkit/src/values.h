// One representation behind every kind of kit value (tran.h).
#pragma once

#include "txkit/tran.h"

namespace txkit {

struct Value {
  void* data;
  unsigned length;
  tran_release_t release;  // null: the bytes stay their owner's
  bool kitOwned;           // the kit's own (tran_ApplIdLocal): never destroyed by a caller
};

Value* NewValue(void* data, unsigned length, tran_release_t release, bool kitOwned);
// A value holding a malloc'd copy of the bytes; null when out of memory.
Value* CopyValue(const void* data, unsigned length, bool kitOwned);

// Frees the value (and its bytes, through its release function).
encina_status_t Destroy(Value* v);

template <typename Handle>
Value* AsValue(Handle h) {
  return reinterpret_cast<Value*>(h);
}

}  // namespace txkit
