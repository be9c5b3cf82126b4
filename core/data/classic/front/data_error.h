// GXDataError: the front end's error object. Every wrapper owns one and
// hands it out for IGXError; a failed driver call is copied into it with
// GXSaveError, so the caller reads the database's own code and message from
// the object that failed.
#pragma once

#include <mutex>

#include "gx/basic.h"
#include "gx/dataaccess.h"
#include "gx/module_glue.h"
#include "gx/object.h"
#include "gx/ptr.h"

class GXDataError final : public IGXDataError {
 public:
  // A new, empty error object with one reference in the pointer.
  static GXPtr<GXDataError> Make();

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT GetErrorCode(char* buffer, unsigned long size) override;
  // The code read as a decimal number after leading blanks; 0 when it does
  // not begin with one.
  HRESULT GetErrorCodeNum(unsigned long* out) override;
  HRESULT GetErrorMessage(char* code, char* buffer, unsigned long size) override;
  // "DAE".
  HRESULT GetErrorFacility(char* buffer, unsigned long size) override;
  HRESULT SetCode(const char* text, unsigned long length) override;
  HRESULT SetMessage(const char* text, unsigned long length) override;

  bool HasCode();
  void Clear();

 private:
  GXDataError() = default;
  ~GXDataError() = default;

  GXBasic m_ref;
  GXDllLock m_lock;
  std::mutex m_mutex;
  char m_code[GX_DA_ERRCODE_SIZE] = {};
  char m_message[GX_DA_ERRMSG_SIZE] = {};
};

// The IGXError operations of a wrapper, forwarded to the wrapper's own error
// object (0x80240001 when it could not be made).
class GXDataErrorFace : public IGXError {
 public:
  HRESULT GetErrorCode(char* buffer, unsigned long size) override;
  HRESULT GetErrorCodeNum(unsigned long* out) override;
  HRESULT GetErrorMessage(char* code, char* buffer, unsigned long size) override;
  HRESULT GetErrorFacility(char* buffer, unsigned long size) override;

  GXDataError* Error() const { return m_error.get(); }

 protected:
  GXDataErrorFace() : m_error(GXDataError::Make()) {}
  ~GXDataErrorFace() = default;

  GXPtr<GXDataError> m_error;
};
