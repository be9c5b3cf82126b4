// TETProxy: stands for an object that extension code uses, in one of three
// forms: named (the context object of a name, fetched on first use and kept),
// direct (the object given), pooled (reserved from an object pool on first
// use, given back after the last use through a PoolReturner kept among the
// proxy's resources). Each GetCOMProxy is paired with one ReturnCOMProxy.
// Resources: named objects the proxy keeps for its user. Fetching, giving
// back and every resource read and change run under the proxy's mutex.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

#include "gx/extensions.h"
#include "gx/module_glue.h"
#include "gx/objpool.h"
#include "gx/object.h"
#include "gx/ptr.h"

struct IGXContext;

// Gives its pooled object back to the pool on its last Release.
class GX_EXPORT PoolReturner final : public IGXObject {
 public:
  PoolReturner(IGXObjectPool* pool, IGXPoolObject* object);
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;

 private:
  ~PoolReturner() = default;
  GXBasic m_ref;
  GXPtr<IGXObjectPool> m_pool;
  GXPtr<IGXPoolObject> m_object;
};

class GX_EXPORT TETProxy final : public ITETProxy {
 public:
  // Named: the object is the context object `contextName` of the context
  // that `contextPlace` points to when it is first asked for.
  TETProxy(unsigned long dlmId, const char* contextName, IGXContext** contextPlace);
  // Direct: `object` itself; with a resource, kept under `resourceName`.
  TETProxy(unsigned long dlmId, IUnknown* object, const char* resourceName, IUnknown* resource);
  // Pooled: reserved from `pool` for `requester` on first use; its returner
  // kept under `returnerName`. With `reserveNow` the object is reserved at
  // once and kept until the proxy goes.
  TETProxy(unsigned long dlmId, IGXObject* requester, IGXObjectPool* pool, const char* returnerName, char reserveNow,
           const char* resourceName, IUnknown* resource);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT GetCOMProxy(IUnknown** out) override;
  HRESULT GetInterfaceProxy(const GUID& iid, void** out) override;
  HRESULT ReturnCOMProxy() override;
  HRESULT SetNoReturn() override;
  HRESULT GetResource(char* name, IUnknown** out) override;
  HRESULT SetResource(char* name, IUnknown* resource) override;
  HRESULT GetDlmId(unsigned long* out) override;
  // Takes the resource out (the caller gets its reference); GXE_NOTAVAILABLE when none.
  HRESULT RemoveResource(char* name, IUnknown** out);

 private:
  enum class Form { Named, Direct, Pooled };
  ~TETProxy();
  HRESULT SetResourceLocked(const char* name, IUnknown* resource);

  GXBasic m_ref;
  const Form m_form;
  const unsigned long m_dlmId;
  std::mutex m_mutex;
  GXPtr<IUnknown> m_object;
  std::unordered_map<std::string, GXPtr<IUnknown>> m_resources;
  // Pooled form.
  GXPtr<IGXObjectPool> m_pool;
  GXPtr<IGXObject> m_requester;
  std::string m_returnerName;
  // Named form.
  std::string m_contextName;
  IGXContext** m_contextPlace = nullptr;
  unsigned long m_uses = 0;
  bool m_noReturn = false;
};
