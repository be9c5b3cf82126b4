/*
 * Keeps connections under names for several threads, holding a reference on each. Adding a name
 * again replaces its connection. A connection that is replaced or deleted is moved to a local
 * declared before the lock, so its release, which may run its destructor, happens after the mutex
 * is free.
 */
#include "data_conn_set.h"

#include <new>

#include "gx/object.h"

HRESULT GXDataConnSet::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXDataConnSet, this}});
}

unsigned long GXDataConnSet::Release() {
  const unsigned long count = m_ref.DecrRefCount();
  if (count == 0) delete this;
  return count;
}

HRESULT GXDataConnSet::AddConn(const char* name, IGXDataConn* conn) {
  if (!name || !conn) return GXE_POINTER;
  GXPtr<IGXDataConn> replaced;  // released after the lock is given back
  std::lock_guard<std::mutex> hold(m_mutex);
  try {
    GXPtr<IGXDataConn>& slot = m_conns[name];
    replaced = std::move(slot);
    slot = GXPtr<IGXDataConn>::Share(conn);
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
  return GX_OK;
}

HRESULT GXDataConnSet::GetConn(const char* name, IGXDataConn** out) {
  if (!name || !out) return GXE_POINTER;
  *out = nullptr;
  std::lock_guard<std::mutex> hold(m_mutex);
  auto it = m_conns.find(name);
  // An unknown name is no error: the caller gets GX_OK with a null connection and has to test the
  // pointer.
  if (it == m_conns.end()) return GX_OK;
  if (!it->second) return GXE_NOTAVAILABLE;
  *out = GXPtr<IGXDataConn>(it->second).detach();
  return GX_OK;
}

HRESULT GXDataConnSet::DelConn(const char* name) {
  if (!name) return GXE_POINTER;
  GXPtr<IGXDataConn> removed;
  std::lock_guard<std::mutex> hold(m_mutex);
  if (auto it = m_conns.find(name); it != m_conns.end()) {
    removed = std::move(it->second);
    m_conns.erase(it);
  }
  // Deleting a name that is not there succeeds too.
  return GX_OK;
}

extern "C" GX_EXPORT IGXDataConnSet* GXCreateDataConnSet() {
  return new (std::nothrow) GXDataConnSet;
}
