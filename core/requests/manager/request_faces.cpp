// The faces of a request forward to the request object.
#include "request_faces.h"

#include "request_admin.h"

namespace {
constexpr HRESULT kGone = GXE_NOTAVAILABLE;
}

HRESULT GXRequest::QueryInterface(const GUID& iid, void** out) {
  if (!m_owner) {
    if (out) *out = nullptr;
    return kGone;
  }
  return m_owner->QueryInterface(iid, out);
}
unsigned long GXRequest::AddRef() { return m_owner ? m_owner->AddRef() : 0; }
unsigned long GXRequest::Release() { return m_owner ? m_owner->Release() : 0; }
HRESULT GXRequest::GetThread(IGXObject** out) { return m_owner ? m_owner->GetThread(out) : kGone; }
HRESULT GXRequest::GetManager(IGXObject** out) { return m_owner ? m_owner->GetManager(out) : kGone; }
HRESULT GXRequest::GetCLSID(GUID* out) {
  if (out) *out = IID_INULL;
  return m_owner ? m_owner->GetCLSID(out) : kGone;
}
HRESULT GXRequest::SetCLSID(const GUID& classId) { return m_owner ? m_owner->SetCLSID(classId) : kGone; }
HRESULT GXRequest::GetStep(IGXObject** out) { return m_owner ? m_owner->GetStep(out) : kGone; }
HRESULT GXRequest::SetStep(IGXObject* step) { return m_owner ? m_owner->SetStep(step) : kGone; }
HRESULT GXRequest::GetDataOut(IGXObject** out) { return m_owner ? m_owner->GetDataOut(out) : kGone; }
HRESULT GXRequest::SetDataOut(IGXObject* data) { return m_owner ? m_owner->SetDataOut(data) : kGone; }
HRESULT GXRequest::GetDataIn(IGXObject** out) { return m_owner ? m_owner->GetDataIn(out) : kGone; }
HRESULT GXRequest::SetDataIn(IGXObject* data) { return m_owner ? m_owner->SetDataIn(data) : kGone; }

HRESULT GXRequestNotifySRC::QueryInterface(const GUID& iid, void** out) {
  if (!m_owner) {
    if (out) *out = nullptr;
    return kGone;
  }
  return m_owner->QueryInterface(iid, out);
}
unsigned long GXRequestNotifySRC::AddRef() { return m_owner ? m_owner->AddRef() : 0; }
unsigned long GXRequestNotifySRC::Release() { return m_owner ? m_owner->Release() : 0; }
HRESULT GXRequestNotifySRC::AddNotify(IGXNotify* client, unsigned long a, unsigned long b,
                                      unsigned long value, unsigned long* cookie) {
  if (!m_owner) return kGone;
  return m_owner->AddNotify(client, a, b, value, cookie);
}
HRESULT GXRequestNotifySRC::DelNotify(unsigned long cookie) {
  return m_owner ? m_owner->DelNotify(cookie) : kGone;
}
