// The object pool manager: pools by name, made with the evaluation object
// that creates their objects.
#pragma once

#include <gxplat.h>

#include "IGXObjectEvaluation.h"
#include "IGXObjectPool.h"
#include "IGXPoolObject.h"

EXTERN_C const IID IID_IGXObjectPoolManager;

struct IGXObjectPoolManager : public IGXObject {
  virtual HRESULT STDMETHODCALLTYPE GetObjectPool(LPCSTR name, IGXObjectPool** pool) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateObjectPool(LPCSTR name, LPCSTR config, IGXObjectEvaluation* evaluation,
                                                     IGXObject* requester, IGXObjectPool** pool) = 0;
};
