// The pooled-object part of a class whose objects live in an object pool:
// the IGXPoolObject operations a user class forwards to.
#pragma once

#include <gxplat.h>

class GXPoolObject {
 public:
  HRESULT SetPoolObjectDirty();
};
