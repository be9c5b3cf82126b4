#include "data_error.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

HRESULT CopyCut(const char* text, char* buffer, unsigned long size) {
  if (!buffer) return GXE_POINTER;
  if (size == 0) return GX_OK;
  size_t n = std::min<size_t>(std::strlen(text), size - 1);
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
  return GX_OK;
}

// Stores at most `length` characters of `text`, and no more than the field
// holds with its terminating zero.
void StoreCut(char* field, size_t fieldSize, const char* text, unsigned long length) {
  size_t n = text ? strnlen(text, std::min<size_t>(length, fieldSize - 1)) : 0;
  if (n) std::memcpy(field, text, n);
  field[n] = '\0';
}

}  // namespace

GXPtr<GXDataError> GXDataError::Make() { return GXPtr<GXDataError>::Adopt(new (std::nothrow) GXDataError()); }

HRESULT GXDataError::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXError, this}});
}

HRESULT GXDataError::GetErrorCode(char* buffer, unsigned long size) {
  std::lock_guard lock(m_mutex);
  return CopyCut(m_code, buffer, size);
}

HRESULT GXDataError::GetErrorCodeNum(unsigned long* out) {
  if (!out) return GXE_POINTER;
  std::lock_guard lock(m_mutex);
  *out = static_cast<unsigned long>(std::strtol(m_code, nullptr, 10));
  return GX_OK;
}

HRESULT GXDataError::GetErrorMessage(char*, char* buffer, unsigned long size) {
  std::lock_guard lock(m_mutex);
  return CopyCut(m_message, buffer, size);
}

HRESULT GXDataError::GetErrorFacility(char* buffer, unsigned long size) { return CopyCut("DAE", buffer, size); }

HRESULT GXDataError::SetCode(const char* text, unsigned long length) {
  std::lock_guard lock(m_mutex);
  StoreCut(m_code, sizeof m_code, text, length);
  return GX_OK;
}

HRESULT GXDataError::SetMessage(const char* text, unsigned long length) {
  std::lock_guard lock(m_mutex);
  StoreCut(m_message, sizeof m_message, text, length);
  return GX_OK;
}

bool GXDataError::HasCode() {
  std::lock_guard lock(m_mutex);
  return m_code[0] != '\0';
}

void GXDataError::Clear() {
  std::lock_guard lock(m_mutex);
  m_code[0] = m_message[0] = '\0';
}

extern "C" GX_EXPORT void GXSaveError(IGXObject* source, IGXDataError* target) {
  if (!source) return;
  GXPtr<IGXError> error;
  if (source->QueryInterface(IID_IGXError, error.put_void()) != GX_OK || !error) return;
  char code[GX_DA_ERRCODE_SIZE] = {};
  char message[GX_DA_ERRMSG_SIZE] = {};
  error->GetErrorCode(code, sizeof code);
  error->GetErrorMessage(code, message, sizeof message);
  code[sizeof code - 1] = message[sizeof message - 1] = '\0';
  if (!target) return;
  target->SetCode(code, sizeof code);
  target->SetMessage(message, sizeof message);
}

namespace {
constexpr HRESULT kNoErrorObject = 0x80240001;
}  // namespace

HRESULT GXDataErrorFace::GetErrorCode(char* buffer, unsigned long size) {
  return m_error ? m_error->GetErrorCode(buffer, size) : kNoErrorObject;
}
HRESULT GXDataErrorFace::GetErrorCodeNum(unsigned long* out) {
  return m_error ? m_error->GetErrorCodeNum(out) : kNoErrorObject;
}
HRESULT GXDataErrorFace::GetErrorMessage(char* code, char* buffer, unsigned long size) {
  return m_error ? m_error->GetErrorMessage(code, buffer, size) : kNoErrorObject;
}
HRESULT GXDataErrorFace::GetErrorFacility(char* buffer, unsigned long size) {
  return m_error ? m_error->GetErrorFacility(buffer, size) : kNoErrorObject;
}
