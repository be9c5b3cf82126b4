// The toolkit's proxy: an object fetched by context name, given directly
// or reserved from an object pool, with named resources beside it.
#pragma once

#include <gxplat.h>

#include "IGXContext.h"
#include "IGXObject.h"
#include "IGXObjectPool.h"

EXTERN_C const IID IID_ITETProxy;

struct ITETProxy : public IGXObject {
  virtual HRESULT STDMETHODCALLTYPE GetCOMProxy(IUnknown** out) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetInterfaceProxy(const GUID& iid, void** out) = 0;
  virtual HRESULT STDMETHODCALLTYPE ReturnCOMProxy() = 0;
  virtual HRESULT STDMETHODCALLTYPE SetNoReturn() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetResource(LPCSTR name, IUnknown** out) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetResource(LPCSTR name, IUnknown* resource) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDlmId(ULONG* out) = 0;
};

class TETProxy : public ITETProxy {
 public:
  // The named form: the context object of `contextName`.
  TETProxy(ULONG dlmId, LPCSTR contextName, IGXContext** context);
  // The direct form: `object` itself.
  TETProxy(ULONG dlmId, IUnknown* object, LPCSTR resourceName, IUnknown* resource);
  // The pooled form: an object reserved from `pool` when first asked for.
  TETProxy(ULONG dlmId, IGXObject* requester, IGXObjectPool* pool, LPCSTR returnerName, char reserveNow,
           LPCSTR resourceName, IUnknown* resource);
  virtual ~TETProxy();
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, LPVOID* object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetCOMProxy(IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE GetInterfaceProxy(const GUID& iid, void** out) override;
  HRESULT STDMETHODCALLTYPE ReturnCOMProxy() override;
  HRESULT STDMETHODCALLTYPE SetNoReturn() override;
  HRESULT STDMETHODCALLTYPE GetResource(LPCSTR name, IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE SetResource(LPCSTR name, IUnknown* resource) override;
  HRESULT STDMETHODCALLTYPE GetDlmId(ULONG* out) override;
};

// The proxy `object` is when it is one of extension `dlmId`; none otherwise.
HRESULT GetWrapperProxy(ULONG dlmId, IUnknown* object, ITETProxy** out);
