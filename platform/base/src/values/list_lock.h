// ListLock: the lock of one value list (gx/word_lock.h): one
// compare-and-swap to lock, one exchange to unlock, the kernel only for a
// thread that finds it taken.
#pragma once

#include "gx/word_lock.h"

namespace gx::values {

using ListLock = GXWordLock;

}  // namespace gx::values
