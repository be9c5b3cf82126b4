// The toolkit's lock: one exclusive mutex behind IGXLock.
#pragma once

#include <gxplat.h>

#include "gxilock.h"

// Declares a concrete, reference-counted lock: callers reach Lock, Unlock and ChangeMode through
// IGXLock, passing a mode such as GXLOCK_EXCL, while AddRef and Release count the holders and
// QueryInterface answers interface requests.
class TETLock : public IGXLock {
 public:
  TETLock();
  virtual ~TETLock();
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, LPVOID* object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE Lock(ULONG mode, LPBYTE data, ULONG length) override;
  HRESULT STDMETHODCALLTYPE Unlock(ULONG mode, LPBYTE data, ULONG length) override;
  HRESULT STDMETHODCALLTYPE ChangeMode(ULONG from, ULONG to, LPBYTE data, ULONG length) override;
};
