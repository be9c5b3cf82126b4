// The error object of the classic data-access family, written once for the
// front end and every driver: the code and message of the last failure of
// the object that owns it, which the caller reads through IGXError. Each
// user names its facility text and the longest code it keeps:
//
//   front end   "DAE"              9 characters
//   ODBC        "ODBC DAD"        19 (SQLSTATE, a blank, the native error)
//   Oracle      "Oracle OCI DAD"  10
//
// The message keeps at most 255 characters. Code and message change
// together under one lock, so a reader never sees the code of one failure
// with the message of another.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>

#include "gx/basic.h"
#include "gx/dataaccess.h"
#include "gx/module_glue.h"
#include "gx/object.h"
#include "gx/ptr.h"

struct GXErrorFacility {
  const char* text;
  size_t codeChars;  // the longest code kept
};

class GXDriverError : public IGXDataError {
 public:
  static constexpr size_t kMessageChars = 255;

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;

  // Copies the text cut to fit `size` bytes with its terminator; a null
  // buffer is GXE_POINTER.
  HRESULT GetErrorCode(char* buffer, unsigned long size) override;
  // The code read as a decimal number after leading blanks (atol's reading:
  // "S1000 -1" gives 0, "08001 7" gives 8001, "002" gives 2).
  HRESULT GetErrorCodeNum(unsigned long* out) override;
  // The first argument is not read.
  HRESULT GetErrorMessage(char* code, char* buffer, unsigned long size) override;
  HRESULT GetErrorFacility(char* buffer, unsigned long size) override;
  // At most `length` characters, and no more than the object keeps.
  HRESULT SetCode(const char* text, unsigned long length) override;
  HRESULT SetMessage(const char* text, unsigned long length) override;

  // Both at once.
  void Set(const std::string& code, const std::string& message);
  // A numeric code ("%d") and at most `length` characters of its message.
  void SetErrorMessage(long code, const char* text, unsigned long length);
  bool HasCode();
  void Clear() { Set("", ""); }
  // The code and message of another error object.
  void CopyFrom(IGXError* from);
  const char* Facility() const { return m_facility.text; }

 protected:
  explicit GXDriverError(const GXErrorFacility& facility) : m_facility(facility) {}
  virtual ~GXDriverError() = default;

 private:
  GXBasic m_ref;
  GXDllLock m_lock;
  const GXErrorFacility& m_facility;
  std::mutex m_mutex;
  std::string m_code;
  std::string m_message;
};

// An error object of one facility: `class GXMyError final : public
// GXFacilityError<GXMyError, kMyFacility> {}` names the type its users hold.
template <class Self, const GXErrorFacility& F>
class GXFacilityError : public GXDriverError {
 public:
  // A new, empty error object with one reference in the pointer (empty when
  // memory runs out).
  static GXPtr<Self> Make() { return GXPtr<Self>::Adopt(new (std::nothrow) Self()); }

 protected:
  GXFacilityError() : GXDriverError(F) {}
  ~GXFacilityError() override = default;
};

// Answers IGXError for an object by passing the calls to its own error
// object, 0x80240001 when that could not be made. The object's
// QueryInterface hands out Error() for IID_IGXError.
template <class E>
class GXDriverErrorFace : public IGXError {
 public:
  static constexpr HRESULT kNoErrorObject = 0x80240001;

  HRESULT GetErrorCode(char* buffer, unsigned long size) override {
    return m_error ? m_error->GetErrorCode(buffer, size) : kNoErrorObject;
  }
  HRESULT GetErrorCodeNum(unsigned long* out) override {
    return m_error ? m_error->GetErrorCodeNum(out) : kNoErrorObject;
  }
  HRESULT GetErrorMessage(char* code, char* buffer, unsigned long size) override {
    return m_error ? m_error->GetErrorMessage(code, buffer, size) : kNoErrorObject;
  }
  HRESULT GetErrorFacility(char* buffer, unsigned long size) override {
    return m_error ? m_error->GetErrorFacility(buffer, size) : kNoErrorObject;
  }
  E* Error() const { return m_error.get(); }

 protected:
  GXDriverErrorFace() : m_error(E::Make()) {}
  ~GXDriverErrorFace() = default;

  GXPtr<E> m_error;
};
