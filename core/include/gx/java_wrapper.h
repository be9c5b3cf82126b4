// Native objects with a Java twin (the bridges' GXJavaWrapper mix-in): the
// interface such an object answers, and the finalizer that may take its
// twin over when the native object ends.
#pragma once

#include "gx/iids.h"
#include "gx/types.h"
#include "gx/unknown.h"

// Answered by a native object that has a Java twin: the twin's handle (a
// JNI global reference, owned by the object), or null.
struct IGXJavaWrapper : IUnknown {
  virtual HRESULT GetJavaHandle(void** out) = 0;

 protected:
  ~IGXJavaWrapper() = default;
};

// Told when a native object with a twin ends. The bridges call only
// TwinReleased, with the twin's handle (its native pointer already zeroed);
// the handle stays valid for the length of the call.
struct IGXJavaFinalizer : IUnknown {
  virtual HRESULT NativeReleased(void* nativeObject) = 0;
  virtual HRESULT TwinReleased(void* twinHandle) = 0;

 protected:
  ~IGXJavaFinalizer() = default;
};
