// GXStream_Chain: a capturing stream in front of a request's output stream.
// The capture is a stream buffer over the target, which already keeps and
// forwards; the chain adds the hand-out of a frozen copy.
#include <new>

#include "gx/iids.h"
#include "gx/object.h"
#include "gx/stream.h"

GXStream_Chain::GXStream_Chain(IGXStream* target)
    : m_capture(GXPtr<IGXStreamBuffer>::Adopt(GXCreateStreamBuffer(target))) {
  if (!m_capture) throw std::bad_alloc();
}

GXStream_Chain::~GXStream_Chain() = default;

HRESULT GXStream_Chain::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, this},
                       {&IID_IGXObject, this},
                       {&IID_IGXStream, this},
                       {&IID_IGXStreamChain, this}});
}

HRESULT GXStream_Chain::Send(unsigned long flags, const char* data, unsigned long length) {
  return m_capture->Send(flags, data, length);
}

HRESULT GXStream_Chain::SendBuffer(unsigned long flags, IGXBuffer* buffer) {
  return m_capture->SendBuffer(flags, buffer);
}

HRESULT GXStream_Chain::Flush() { return m_capture->Flush(); }

HRESULT GXStream_Chain::Close() { return m_capture->Close(); }

HRESULT GXStream_Chain::GetBuffer(unsigned long* length, IGXBuffer** buffer) {
  return m_capture->GetBuffer(length, buffer);
}

HRESULT GXStream_Chain::GetAttributes(unsigned long attribute, unsigned long* value) {
  return m_capture->GetAttributes(attribute, value);
}

HRESULT GXStream_Chain::SetAttributes(unsigned long attribute, unsigned long* value) {
  return m_capture->SetAttributes(attribute, value);
}

HRESULT GXStream_Chain::GetCopy(IGXStreamBuffer** copy) {
  if (!copy) return GXE_POINTER;
  *copy = nullptr;
  GXPtr<IGXStreamBuffer> frozen = GXPtr<IGXStreamBuffer>::Adopt(GXCreateStreamBuffer(nullptr));
  if (!frozen) return GXE_OUTOFMEMORY;
  HRESULT r = m_capture->SendTo(frozen.get());
  if (GXFailed(r)) return r;
  frozen->Close();  // sealed: the copy takes no further bytes
  *copy = frozen.detach();
  return GX_OK;
}
