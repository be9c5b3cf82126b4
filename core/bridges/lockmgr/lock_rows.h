// The lock natives (IGXLock) of every class whose object is a lock: named
// locks, sessions, state nodes and synchroniser nodes. The key is the
// array's bytes and its length the next int, which may not pass the array
// (or be negative): such a call gives GXE_NOTAVAILABLE and is not made. A null
// array with length 0 passes a null key.
#pragma once

#include "gx/dsync.h"
#include "gx/jb_shape.h"

GX_JB_INTERFACE(IGXLock);

#define GX_JB_LOCK_ROWS(C)                                                                                   \
  GX_NATIVE_CHECKED(C, locknative, &IGXLock::Lock, (Int, Bytes, Int), (gx::jb::shape::SizeWithin<1, 2>), Code) \
  GX_NATIVE_CHECKED(C, unlocknative, &IGXLock::Unlock, (Int, Bytes, Int), (gx::jb::shape::SizeWithin<1, 2>), Code) \
  GX_NATIVE_CHECKED(C, changeModenative, &IGXLock::ChangeMode, (Int, Int, Bytes, Int),                       \
                    (gx::jb::shape::SizeWithin<2, 3>), Code)
