// The interface of an object that stands for another: a proxy hands out
// its delegate.
#pragma once

#include "IGXObject.h"

EXTERN_C const IID IID_IGXDelegate;

struct IGXDelegate : public IGXObject {
  virtual HRESULT STDMETHODCALLTYPE GetDelegate(DWORD dwReserved, void __RPC_FAR* __RPC_FAR* ppvObject) = 0;
  virtual HRESULT STDMETHODCALLTYPE ReleaseDelegate() = 0;
};
