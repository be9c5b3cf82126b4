// The natives of com.tavoware.lockmgr.LockManager: named locks (IGXLockManager).
#include "com_tavoware_lockmgr_LockManager.h"
#include "jblockmgr.h"

// Binds the name-based lock calls: create and get hand the lock back wrapped as a TETLock, while
// remove returns the plain result code.
GX_NATIVE(LockManager, createLocknative, &IGXLockManager::CreateLock, (Str, Out), Wrap<"com/tavoware/lockmgr/TETLock">)
GX_NATIVE(LockManager, removeLocknative, &IGXLockManager::RemoveLock, (Str), Code)
GX_NATIVE(LockManager, getLocknative, &IGXLockManager::GetLock, (Str, Out), Wrap<"com/tavoware/lockmgr/TETLock">)
