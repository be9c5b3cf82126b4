// GXLockManager (liblockmanager): named locks within one engine. A lock is
// made once under a name (a TETLock of libtetutil) and found again by that
// name from any thread; removing the name leaves the lock working for those
// that hold it. The name table has a mutex of its own.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

#include "gx/extensions.h"
#include "gx/module_base.h"
#include "gx/ptr.h"

inline constexpr GXModuleName kLockManagerNames[] = {
    {GX_LOCKMANAGER_NAME, &IID_IGXLockManager},
};
inline constexpr GXCodeSet kLockManagerCodes{GXE_POINTER, GXE_CF_NOINTERFACE, GXE_NOTAVAILABLE};
inline constexpr GXModuleSurface kLockManagerSurface{
    .ownIid = &IID_IGXLockManager,
    .names = kLockManagerNames,
    .codes = &kLockManagerCodes,
};

class GXLockManager final : public GXModuleBase<IGXLockManager> {
 public:
  GXLockManager() : GXModuleBase(kLockManagerSurface) {}

  HRESULT CreateLock(char* name, IGXLock** out) override;
  HRESULT RemoveLock(char* name) override;
  HRESULT GetLock(char* name, IGXLock** out) override;

 private:
  ~GXLockManager() override = default;

  std::mutex m_mutex;
  std::unordered_map<std::string, GXPtr<IGXLock>> m_locks;
};
