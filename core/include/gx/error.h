// IGXError: the error of the last failed operation of an object. The data
// access family and the interface compiler's object model answer it.
#pragma once

#include "gx/iids.h"
#include "gx/types.h"
#include "gx/unknown.h"

// The error of the last failed operation of an object.
struct IGXError : IGXObject {
  virtual HRESULT GetErrorCode(char* buffer, unsigned long size) = 0;
  virtual HRESULT GetErrorCodeNum(unsigned long* out) = 0;
  // The code argument names the code; the data access objects ignore it.
  virtual HRESULT GetErrorMessage(char* code, char* buffer, unsigned long size) = 0;
  virtual HRESULT GetErrorFacility(char* buffer, unsigned long size) = 0;

 protected:
  ~IGXError() = default;
};
