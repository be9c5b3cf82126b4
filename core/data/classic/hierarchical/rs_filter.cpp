/*
 * A filter passes calls to the result set inside it, a buffer adds a mutex to that, and a cursor
 * keeps a row number of its own over a buffer that other cursors may share. The buffer has a
 * single position, so a cursor's read takes the mutex, moves the buffer to the cursor's row and
 * reads before letting go. A move changes the cursor's row only when the buffer answers GX_OK.
 */
#include "rs_filter.h"

#include "gx/object.h"

namespace {

// Clears an out-pointer, or says it is missing.
template <class T>
bool Clear(T* out) {
  // For a char buffer only the first byte is zeroed, which leaves an empty string if the read then
  // fails before writing.
  if (!out) return false;
  *out = T{};
  return true;
}

}  // namespace

HRESULT GXRSFilter::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXResultSet, this}});
}

unsigned long GXRSFilter::Release() {
  // The count is kept in a local because m_ref is gone once the object deletes itself. The virtual
  // destructor lets this one method end buffers and cursors too.
  const unsigned long count = m_ref.DecrRefCount();
  if (count == 0) delete this;
  return count;
}

HRESULT GXRSFilter::GetOrder(IGXOrder** out) {
  return ForwardOut(out, [&](IGXResultSet* r) { return r->GetOrder(out); });
}
HRESULT GXRSFilter::CancelOrder(IGXOrder* order) {
  return Forward([&](IGXResultSet* r) { return r->CancelOrder(order); });
}
HRESULT GXRSFilter::GetStatus(unsigned long* out) {
  return ForwardOut(out, [&](IGXResultSet* r) { return r->GetStatus(out); });
}
HRESULT GXRSFilter::Flush() {
  return Forward([](IGXResultSet* r) { return r->Flush(); });
}

// ---------------------------------------------------------------------------

HRESULT GXRSBufferCur::GetRowNumber(unsigned long* out) {
  if (!Clear(out)) return GXE_POINTER;
  if (m_row == 0) return GXE_NOTAVAILABLE;
  *out = m_row;
  return GX_OK;
}

HRESULT GXRSBufferCur::FetchNext() {
  if (!m_buffer || m_row == 0) return GXE_NOTAVAILABLE;
  std::lock_guard<std::mutex> hold(m_buffer->Lock());
  // The row number follows only after the buffer has moved. On row 3, if MoveTo(4) answers
  // anything but GX_OK, m_row stays 3 and the next read goes back to row 3.
  const HRESULT hr = m_buffer->MoveTo(m_row + 1);
  if (hr != GX_OK) return hr;
  ++m_row;
  return GX_OK;
}

HRESULT GXRSBufferCur::MoveTo(unsigned long row) {
  if (!m_buffer) return GXE_NOTAVAILABLE;
  std::lock_guard<std::mutex> hold(m_buffer->Lock());
  const HRESULT hr = m_buffer->MoveTo(row);
  if (hr == GX_OK) m_row = row;
  return hr;
}

template <class Read>
HRESULT GXRSBufferCur::AtRow(Read read) {
  if (!m_buffer || m_row == 0) return GXE_NOTAVAILABLE;
  // The lock spans the move and the read: otherwise another cursor could move the buffer in
  // between and this one would read the wrong row. The mutex is not recursive, so `read` must not
  // call a cursor of the same buffer.
  std::lock_guard<std::mutex> hold(m_buffer->Lock());
  if (HRESULT hr = m_buffer->MoveTo(m_row); hr != GX_OK) return hr;
  return read(m_buffer);
}

HRESULT GXRSBufferCur::GetValue(const char* column, char* buffer, unsigned long size) {
  if (!Clear(buffer)) return GXE_POINTER;
  return AtRow([&](GXRSBuffer* b) { return b->GetValue(column, buffer, size); });
}
HRESULT GXRSBufferCur::GetValueBuff(const char* column, IGXBuffer** out) {
  if (!Clear(out)) return GXE_POINTER;
  return AtRow([&](GXRSBuffer* b) { return b->GetValueBuff(column, out); });
}
HRESULT GXRSBufferCur::GetValueByOrd(unsigned long ordinal, char* buffer, unsigned long size) {
  if (!Clear(buffer)) return GXE_POINTER;
  return AtRow([&](GXRSBuffer* b) { return b->GetValueByOrd(ordinal, buffer, size); });
}
HRESULT GXRSBufferCur::GetValueBuffByOrd(unsigned long ordinal, IGXBuffer** out) {
  if (!Clear(out)) return GXE_POINTER;
  return AtRow([&](GXRSBuffer* b) { return b->GetValueBuffByOrd(ordinal, out); });
}
HRESULT GXRSBufferCur::GetValueInt(unsigned long ordinal, unsigned long* out) {
  if (!Clear(out)) return GXE_POINTER;
  return AtRow([&](GXRSBuffer* b) { return b->GetValueInt(ordinal, out); });
}
HRESULT GXRSBufferCur::GetValueDouble(unsigned long ordinal, double* out) {
  if (!Clear(out)) return GXE_POINTER;
  return AtRow([&](GXRSBuffer* b) { return b->GetValueDouble(ordinal, out); });
}
HRESULT GXRSBufferCur::GetValueString(unsigned long ordinal, char* buffer, unsigned long size) {
  if (!Clear(buffer)) return GXE_POINTER;
  return AtRow([&](GXRSBuffer* b) { return b->GetValueString(ordinal, buffer, size); });
}
HRESULT GXRSBufferCur::WasNull(unsigned long ordinal, char* out) {
  if (!Clear(out)) return GXE_POINTER;
  return AtRow([&](GXRSBuffer* b) { return b->WasNull(ordinal, out); });
}
