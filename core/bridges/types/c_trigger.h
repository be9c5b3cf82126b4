// CTrigger: the native object a com.tavoware.JavaCleaner hands to native
// code. Its last Release, on whatever thread drops it (an engine thread is
// attached to the VM for it), calls the cleaner's clearAllNow; an exception
// of clearAllNow is taken, logged and cleared, so nothing is left pending on
// that thread.
#pragma once

#include <jni.h>

#include "gx/basic.h"
#include "gx/unknown.h"

class CTrigger final : public IUnknown {
 public:
  // Keeps the cleaner (a global reference of its own).
  CTrigger(JNIEnv* env, jobject cleaner);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override;
  unsigned long Release() override;

 private:
  ~CTrigger();
  void Fire();

  GXBasic m_count;
  jobject m_cleaner;
};
