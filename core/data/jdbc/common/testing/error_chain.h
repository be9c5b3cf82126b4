// For the drivers' tests: every record of an object's error chain, newest
// first, one a line.
#pragma once

#include <string>

#include "gx/data2.h"
#include "gx/ptr.h"

inline std::string GXErrorChainText(IUnknown* object) {
  GXPtr<IGXDBError> error;
  if (!object || object->QueryInterface(IID_IGXDBError, error.put_void()) != GX_OK || !error) return "<no IGXDBError>";
  std::string all;
  for (unsigned long n = 0; error->GetErrorCount(&n) == GX_OK && n > 0; error->GetNextError()) {
    char message[512] = {};
    error->GetErrorMessage(nullptr, message, sizeof message);
    all += std::string(message) + "\n";
  }
  return all;
}
