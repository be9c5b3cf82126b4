/*
 * Counts the uses of one object and lets reference counting do the giving back. For the pooled
 * form, the first GetCOMProxy reserves the object and files a PoolReturner under the returner
 * name; the ReturnCOMProxy that brings the count to 0 takes both out and releases them. Whoever
 * still holds the returner, for example from GetResource, therefore delays the return to the pool.
 * Direct and named objects stay with the proxy until it goes.
 */
#include "tet_proxy.h"

#include <new>

#include "gx/context.h"
#include "gx/iids.h"
#include "tet_lock.h"

PoolReturner::PoolReturner(IGXObjectPool* pool, IGXPoolObject* object)
    : m_pool(GXPtr<IGXObjectPool>::Share(pool)), m_object(GXPtr<IGXPoolObject>::Share(object)) {}

HRESULT PoolReturner::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}}, GX_TET_CODES);
}

// The pool gets the object while this returner's references still keep both alive, so ReturnObject
// has to come before the delete. The count is copied first because m_ref goes with the object.
unsigned long PoolReturner::Release() {
  const unsigned long n = m_ref.DecrRefCount();
  if (n == 0) {
    if (m_pool && m_object) m_pool->ReturnObject(m_object.get());
    delete this;
  }
  return n;
}

// The place is read at each fetch until one succeeds, so the pointer itself must stay valid until
// then.
TETProxy::TETProxy(unsigned long dlmId, const char* contextName, IGXContext** contextPlace)
    : m_form(Form::Named), m_dlmId(dlmId), m_contextName(contextName ? contextName : ""), m_contextPlace(contextPlace) {}

TETProxy::TETProxy(unsigned long dlmId, IUnknown* object, const char* resourceName, IUnknown* resource)
    : m_form(Form::Direct), m_dlmId(dlmId), m_object(GXPtr<IUnknown>::Share(object)) {
  // No mutex is needed here, as no other thread can know the proxy yet.
  if (resource) SetResourceLocked(resourceName, resource);
}

TETProxy::TETProxy(unsigned long dlmId, IGXObject* requester, IGXObjectPool* pool, const char* returnerName,
                   char reserveNow, const char* resourceName, IUnknown* resource)
    : m_form(Form::Pooled),
      m_dlmId(dlmId),
      m_pool(GXPtr<IGXObjectPool>::Share(pool)),
      m_requester(GXPtr<IGXObject>::Share(requester)),
      m_returnerName(returnerName ? returnerName : "") {
  if (resource) SetResourceLocked(resourceName, resource);
  if (reserveNow) {
    // The object is the proxy's from now until it goes.
    SetNoReturn();
    GXPtr<IUnknown> object;
    GetCOMProxy(object.put());
    ReturnCOMProxy();
  }
}

TETProxy::~TETProxy() {
  // The proxy's own reference goes first; the returner has another, so the object is still alive
  // when the pool gets it.
  m_object.reset();
  // A returner still kept gives its object back to the pool as it goes.
  m_resources.clear();
}

HRESULT TETProxy::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_ITETProxy, this}}, GX_TET_CODES);
}

// In the direct and pooled forms each call with a valid out-pointer counts as a use, even when it
// fails, so each needs its ReturnCOMProxy.
HRESULT TETProxy::GetCOMProxy(IUnknown** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  std::lock_guard<std::mutex> hold(m_mutex);
  if (m_form == Form::Named) {
    if (!m_object) {
      IGXContext* context = m_contextPlace ? *m_contextPlace : nullptr;
      GXPtr<IGXObject> found;
      if (!context || context->GetObject(m_contextName.c_str(), 0, 0, 0, found.put(), 0) != GX_OK || !found)
        return GXE_NOTAVAILABLE;
      // Once kept, the object is not looked up again, even if the context later has another under
      // that name.
      m_object = GXPtr<IUnknown>::Share(found.get());
    }
    *out = GXPtr<IUnknown>(m_object).detach();
    return GX_OK;
  }
  // A fetch that failed is tried again only once every use was given back.
  if (++m_uses > 1 && !m_object) return GXE_NOTAVAILABLE;
  if (!m_object) {
    if (!m_pool) return GXE_NOTAVAILABLE;
    GXPtr<IGXPoolObject> reserved;
    // Reserving under the mutex keeps two first uses from taking two objects: the second waits
    // here and then finds m_object set.
    if (m_pool->ReserveObject(m_requester.get(), reserved.put()) != GX_OK || !reserved) return GXE_NOTAVAILABLE;
    auto returner = GXPtr<PoolReturner>::Adopt(new (std::nothrow) PoolReturner(m_pool.get(), reserved.get()));
    if (!returner) {
      // Without a returner nothing else would give the object back, so it is done by hand.
      m_pool->ReturnObject(reserved.get());
      return GXE_OUTOFMEMORY;
    }
    // On failure the local returner holds the sole reference to itself, and its Release gives the
    // object back.
    if (SetResourceLocked(m_returnerName.c_str(), returner.get()) != GX_OK) return GXE_OUTOFMEMORY;
    m_object = GXPtr<IUnknown>::Share(reserved.get());
  }
  *out = GXPtr<IUnknown>(m_object).detach();
  return GX_OK;
}

// This counts as a use through GetCOMProxy, so ReturnCOMProxy is due even when the object lacks
// the interface.
HRESULT TETProxy::GetInterfaceProxy(const GUID& iid, void** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  GXPtr<IUnknown> object;
  if (HRESULT r = GetCOMProxy(object.put())) return r;
  return object->QueryInterface(iid, out);
}

HRESULT TETProxy::ReturnCOMProxy() {
  if (m_form == Form::Named) return GX_OK;
  // Locals go in reverse order, so object is released before returner hands it to the pool.
  GXPtr<IUnknown> returner, object;  // let go after the mutex: the returner gives the object back
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    // A surplus return leaves the count at 0 instead of wrapping round.
    if (m_uses > 0) --m_uses;
    if (m_uses > 0 || !m_pool || m_noReturn || !m_object) return GX_OK;
    // This leaves m_object null, which makes the next use reserve again.
    object = std::move(m_object);
    auto found = m_resources.find(m_returnerName);
    if (found != m_resources.end()) {
      returner = std::move(found->second);
      m_resources.erase(found);
    }
  }
  return GX_OK;
}

// There is no way back: an object reserved now or later stays until the proxy goes.
HRESULT TETProxy::SetNoReturn() {
  std::lock_guard<std::mutex> hold(m_mutex);
  m_noReturn = true;
  return GX_OK;
}

HRESULT TETProxy::GetResource(char* name, IUnknown** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!name) return GXE_NOTAVAILABLE;
  std::lock_guard<std::mutex> hold(m_mutex);
  auto found = m_resources.find(name);
  if (found == m_resources.end()) return GXE_NOTAVAILABLE;
  *out = GXPtr<IUnknown>(found->second).detach();
  return GX_OK;
}

HRESULT TETProxy::SetResource(char* name, IUnknown* resource) {
  std::lock_guard<std::mutex> hold(m_mutex);
  return SetResourceLocked(name, resource);
}

// The caller holds m_mutex or is a constructor. A null name or resource changes nothing and is
// GX_OK; a name already in use gets the new object.
HRESULT TETProxy::SetResourceLocked(const char* name, IUnknown* resource) {
  if (!name || !resource) return GX_OK;
  try {
    m_resources[name] = GXPtr<IUnknown>::Share(resource);
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
  return GX_OK;
}

// The map's reference moves to the caller with no new one added, unlike GetResource, which adds
// one.
HRESULT TETProxy::RemoveResource(char* name, IUnknown** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!name) return GXE_NOTAVAILABLE;
  std::lock_guard<std::mutex> hold(m_mutex);
  auto found = m_resources.find(name);
  if (found == m_resources.end()) return GXE_NOTAVAILABLE;
  *out = found->second.detach();
  m_resources.erase(found);
  return GX_OK;
}

HRESULT TETProxy::GetDlmId(unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = m_dlmId;
  return GX_OK;
}

// GX_OK with a null proxy means that the object is a proxy of another id; an object that is no
// proxy gives the error of its QueryInterface.
extern "C" GX_EXPORT HRESULT GetWrapperProxy(unsigned long dlmId, IUnknown* object, ITETProxy** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!object) return GXE_POINTER;
  GXPtr<ITETProxy> proxy;
  if (HRESULT r = object->QueryInterface(IID_ITETProxy, proxy.put_void())) return r;
  unsigned long id = 0;
  if (proxy && proxy->GetDlmId(&id) == GX_OK && id == dlmId) *out = proxy.detach();
  return GX_OK;
}
