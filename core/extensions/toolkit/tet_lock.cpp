/*
 * Holds the lock as a flag guarded by a mutex, not as the mutex itself, so it stays held between
 * calls and Unlock may come from another thread than Lock.
 */
#include "tet_lock.h"

#include "gx/iids.h"

HRESULT TETLock::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXLock, this}}, GX_TET_CODES);
}

HRESULT TETLock::Lock(unsigned long, uint8_t*, unsigned long) {
  std::unique_lock<std::mutex> hold(m_mutex);
  // The condition is tested again on each wake-up, so a spurious one, or a thread that got in
  // first, just means waiting on.
  m_freed.wait(hold, [this] { return !m_held; });
  m_held = true;
  return GX_OK;
}

HRESULT TETLock::Unlock(unsigned long, uint8_t*, unsigned long) {
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (!m_held) return GXE_NOTAVAILABLE;
    m_held = false;
  }
  m_freed.notify_one();
  return GX_OK;
}

HRESULT TETLock::ChangeMode(unsigned long, unsigned long, uint8_t*, unsigned long) { return GX_OK; }
