#include "lock_manager.h"

#include <new>

#include "tet_lock.h"

HRESULT GXLockManager::CreateLock(char* name, IGXLock** out) {
  if (!name || !out) return GXE_POINTER;
  std::lock_guard<std::mutex> hold(m_mutex);
  if (m_locks.count(name)) return GXE_NOTAVAILABLE;
  auto lock = GXPtr<IGXLock>::Adopt(new (std::nothrow) TETLock());
  if (!lock) return GXE_OUTOFMEMORY;
  try {
    m_locks.emplace(name, lock);
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
  *out = lock.detach();
  return GX_OK;
}

HRESULT GXLockManager::RemoveLock(char* name) {
  if (!name) return GXE_POINTER;
  GXPtr<IGXLock> removed;  // let go after the mutex
  std::lock_guard<std::mutex> hold(m_mutex);
  auto found = m_locks.find(name);
  if (found == m_locks.end()) return GXE_NOTAVAILABLE;
  removed = std::move(found->second);
  m_locks.erase(found);
  return GX_OK;
}

HRESULT GXLockManager::GetLock(char* name, IGXLock** out) {
  if (!name || !out) return GXE_POINTER;
  *out = nullptr;
  std::lock_guard<std::mutex> hold(m_mutex);
  auto found = m_locks.find(name);
  if (found == m_locks.end()) return GXE_NOTAVAILABLE;
  *out = GXPtr<IGXLock>(found->second).detach();
  return GX_OK;
}
