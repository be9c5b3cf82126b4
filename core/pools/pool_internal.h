// What the pool library's classes share among themselves: their code set,
// the internal interfaces through which one finds the object behind
// another's interface, and the pool settings.
#pragma once

#include <cstdint>

#include "gx/objpool.h"
#include "gx/results.h"

class PoolHash;
class PoolElement;
class ReqAgent;

// QueryInterface of every class here: GXE_POINTER for a null out-pointer,
// GXE_CF_NOINTERFACE for an interface it does not answer.
inline constexpr GXCodeSet kPoolCodes{GXE_POINTER, GXE_CF_NOINTERFACE, GXE_NOTAVAILABLE};

// Each gives the object that implements it, counted.
struct IMYPoolHash : IGXObject {
  virtual HRESULT GetImpl(PoolHash** out) = 0;

 protected:
  ~IMYPoolHash() = default;
};
struct IMYPoolElement : IGXObject {
  virtual HRESULT GetImpl(PoolElement** out) = 0;

 protected:
  ~IMYPoolElement() = default;
};
struct IMYReqAgent : IGXObject {
  virtual HRESULT GetImpl(ReqAgent** out) = 0;

 protected:
  ~IMYReqAgent() = default;
};

// A pool's settings, as read from its configuration key.
struct PoolSettings {
  uint32_t maxPoolSize = 0;
  uint32_t steadyPoolSize = 0;
  uint32_t waitSlice = 0;  // the slice a requester waits at a time: the MaxWait value
  uint32_t maxWait = 0;
  uint32_t monitorInterval = 30;
  uint32_t unusedMaxLife = 0;
  uint32_t debugLevel = 0;
};

// Levels of the pool's messages: logged when the pool's DebugLevel is at
// least the message's level.
inline constexpr uint32_t kPoolLogAlways = 0;
inline constexpr uint32_t kPoolLogDebug = 1;
inline constexpr uint32_t kPoolLogTrace = 2;
