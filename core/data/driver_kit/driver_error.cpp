#include "driver_error.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gx/object.h"

namespace {

HRESULT CopyCut(const std::string& text, char* buffer, unsigned long size) {
  if (!buffer) return GXE_POINTER;
  if (size == 0) return GX_OK;
  const size_t n = std::min<size_t>(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return GX_OK;
}

std::string Cut(const char* text, unsigned long length, size_t limit) {
  if (!text) return {};
  return std::string(text, strnlen(text, std::min<size_t>(length, limit)));
}

}  // namespace

HRESULT GXDriverError::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXError, this}});
}

unsigned long GXDriverError::Release() {
  const unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT GXDriverError::GetErrorCode(char* buffer, unsigned long size) {
  std::lock_guard hold(m_mutex);
  return CopyCut(m_code, buffer, size);
}

HRESULT GXDriverError::GetErrorCodeNum(unsigned long* out) {
  if (!out) return GXE_POINTER;
  std::lock_guard hold(m_mutex);
  *out = static_cast<unsigned long>(std::strtol(m_code.c_str(), nullptr, 10));
  return GX_OK;
}

HRESULT GXDriverError::GetErrorMessage(char*, char* buffer, unsigned long size) {
  std::lock_guard hold(m_mutex);
  return CopyCut(m_message, buffer, size);
}

HRESULT GXDriverError::GetErrorFacility(char* buffer, unsigned long size) {
  return CopyCut(m_facility.text, buffer, size);
}

HRESULT GXDriverError::SetCode(const char* text, unsigned long length) {
  std::string code = Cut(text, length, m_facility.codeChars);
  std::lock_guard hold(m_mutex);
  m_code = std::move(code);
  return GX_OK;
}

HRESULT GXDriverError::SetMessage(const char* text, unsigned long length) {
  std::string message = Cut(text, length, kMessageChars);
  std::lock_guard hold(m_mutex);
  m_message = std::move(message);
  return GX_OK;
}

void GXDriverError::Set(const std::string& code, const std::string& message) {
  std::string c = code.substr(0, m_facility.codeChars), m = message.substr(0, kMessageChars);
  std::lock_guard hold(m_mutex);
  m_code = std::move(c);
  m_message = std::move(m);
}

void GXDriverError::SetErrorMessage(long code, const char* text, unsigned long length) {
  char number[24];
  std::snprintf(number, sizeof number, "%ld", code);
  Set(number, Cut(text, length, kMessageChars));
}

bool GXDriverError::HasCode() {
  std::lock_guard hold(m_mutex);
  return !m_code.empty();
}

void GXDriverError::CopyFrom(IGXError* from) {
  if (!from) return;
  char code[32] = "", message[kMessageChars + 1] = "";
  from->GetErrorCode(code, sizeof code);
  from->GetErrorMessage(nullptr, message, sizeof message);
  Set(code, message);
}
