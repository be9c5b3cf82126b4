// GXStream_BufferAuto: collects small writes into pieces of up to its
// capacity before they reach the target, so that a connection stream sends
// few large messages instead of many small ones.
#include "byte_copy.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "gx/stream.h"

GXStream_BufferAuto::GXStream_BufferAuto(IGXStream* target, unsigned long capacity)
    : m_target(GXPtr<IGXStream>::Share(target)),
      m_capacity(capacity ? capacity : GX_STREAM_AUTO_BUFFER_SIZE) {}

// Nothing written is lost when the owner forgets to Close: what is still held
// goes to the target (whose result nobody can receive any more).
GXStream_BufferAuto::~GXStream_BufferAuto() {
  if (!m_closed && m_target) PassOnHeldLocked();
}

HRESULT GXStream_BufferAuto::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXStream, this}});
}

HRESULT GXStream_BufferAuto::Send(unsigned long, const char* data, unsigned long length) {
  if (length && !data) return GXE_POINTER;
  std::lock_guard lock(m_mutex);
  if (m_closed) return GXE_STREAM_CLOSED;
  if (!m_target) return GXE_STREAM_NOTARGET;
  return WriteLocked(data, length);
}

HRESULT GXStream_BufferAuto::SendBuffer(unsigned long flags, IGXBuffer* buffer) {
  if (!buffer) return GXE_POINTER;
  return Send(flags, reinterpret_cast<const char*>(buffer->GetAddress()), buffer->GetSize());
}

HRESULT GXStream_BufferAuto::Flush() {
  std::lock_guard lock(m_mutex);
  if (m_closed) return GXE_STREAM_CLOSED;
  if (!m_target) return GXE_STREAM_NOTARGET;
  HRESULT r = PassOnHeldLocked();
  return GXFailed(r) ? r : m_target->Flush();
}

// The stream ends even when the target refuses the last piece; the refusal
// is the result, and the piece is dropped with the stream.
HRESULT GXStream_BufferAuto::Close() {
  std::lock_guard lock(m_mutex);
  if (m_closed) return GX_OK;
  m_closed = true;
  if (!m_target) return GX_OK;
  HRESULT sent = PassOnHeldLocked();
  m_held.clear();
  HRESULT closed = m_target->Close();
  return GXFailed(sent) ? sent : closed;
}

HRESULT GXStream_BufferAuto::GetBuffer(unsigned long* length, IGXBuffer** buffer) {
  return m_target ? m_target->GetBuffer(length, buffer) : GXE_STREAM_NOTARGET;
}

HRESULT GXStream_BufferAuto::GetAttributes(unsigned long attribute, unsigned long* value) {
  return m_target ? m_target->GetAttributes(attribute, value) : GXE_STREAM_NOTARGET;
}

HRESULT GXStream_BufferAuto::SetAttributes(unsigned long attribute, unsigned long* value) {
  return m_target ? m_target->SetAttributes(attribute, value) : GXE_STREAM_NOTARGET;
}

// A write either is taken whole (held or sent) or fails with nothing of it
// taken; what was held before is passed on first, so order is kept.
HRESULT GXStream_BufferAuto::WriteLocked(const char* data, unsigned long length) {
  if (length == 0) return GX_OK;
  bool large = length >= m_capacity;
  if (!large && length <= m_capacity - m_held.size())
    return gx::stream::AppendBytes(m_held, data, length);
  HRESULT r = PassOnHeldLocked();
  if (GXFailed(r)) return r;
  if (large) return m_target->Send(0, data, length);
  return gx::stream::AppendBytes(m_held, data, length);
}

// On a refusal the bytes stay held for the next attempt.
HRESULT GXStream_BufferAuto::PassOnHeldLocked() {
  if (m_held.empty()) return GX_OK;
  HRESULT r = m_target->Send(0, m_held.data(), m_held.size());
  if (GXSucceeded(r)) m_held.clear();
  return r;
}
