#include "rs_filter.h"

#include "gx/object.h"

namespace {

// Clears an out-pointer, or says it is missing.
template <class T>
bool Clear(T* out) {
  if (!out) return false;
  *out = T{};
  return true;
}

}  // namespace

#define GX_FORWARD(call) return Inner() ? Inner()->call : GXE_NOTAVAILABLE
#define GX_FORWARD_OUT(out, call)         \
  if (!Clear(out)) return GXE_POINTER;    \
  GX_FORWARD(call)

HRESULT GXRSFilter::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXResultSet, this}});
}

unsigned long GXRSFilter::Release() {
  const unsigned long count = m_ref.DecrRefCount();
  if (count == 0) delete this;
  return count;
}

HRESULT GXRSFilter::GetOrder(IGXOrder** out) { GX_FORWARD_OUT(out, GetOrder(out)); }
HRESULT GXRSFilter::CancelOrder(IGXOrder* order) { GX_FORWARD(CancelOrder(order)); }
HRESULT GXRSFilter::GetStatus(unsigned long* out) { GX_FORWARD_OUT(out, GetStatus(out)); }
HRESULT GXRSFilter::GetRowNumber(unsigned long* out) { GX_FORWARD_OUT(out, GetRowNumber(out)); }
HRESULT GXRSFilter::FetchNext() { GX_FORWARD(FetchNext()); }
HRESULT GXRSFilter::MoveTo(unsigned long row) { GX_FORWARD(MoveTo(row)); }
HRESULT GXRSFilter::RowCount(unsigned long* out) { GX_FORWARD_OUT(out, RowCount(out)); }
HRESULT GXRSFilter::GetNumColumns(unsigned long* out) { GX_FORWARD_OUT(out, GetNumColumns(out)); }
HRESULT GXRSFilter::GetValue(const char* column, char* buffer, unsigned long size) {
  GX_FORWARD_OUT(buffer, GetValue(column, buffer, size));
}
HRESULT GXRSFilter::GetValueBuff(const char* column, IGXBuffer** out) { GX_FORWARD_OUT(out, GetValueBuff(column, out)); }
HRESULT GXRSFilter::GetValueByOrd(unsigned long ordinal, char* buffer, unsigned long size) {
  GX_FORWARD_OUT(buffer, GetValueByOrd(ordinal, buffer, size));
}
HRESULT GXRSFilter::GetValueBuffByOrd(unsigned long ordinal, IGXBuffer** out) {
  GX_FORWARD_OUT(out, GetValueBuffByOrd(ordinal, out));
}
HRESULT GXRSFilter::GetValuePieceByOrd(unsigned long ordinal, IGXBuffer** out, unsigned long pieceSize,
                                       unsigned long* length) {
  GX_FORWARD_OUT(out, GetValuePieceByOrd(ordinal, out, pieceSize, length));
}
HRESULT GXRSFilter::EnumColumns(IGXColumn** out) { GX_FORWARD_OUT(out, EnumColumns(out)); }
HRESULT GXRSFilter::EnumColumnReset() { GX_FORWARD(EnumColumnReset()); }
HRESULT GXRSFilter::GetColumn(const char* column, IGXColumn** out) { GX_FORWARD_OUT(out, GetColumn(column, out)); }
HRESULT GXRSFilter::GetColumnByOrd(unsigned long ordinal, IGXColumn** out) {
  GX_FORWARD_OUT(out, GetColumnByOrd(ordinal, out));
}
HRESULT GXRSFilter::GetColumnOrdinal(const char* column, unsigned long* out) {
  GX_FORWARD_OUT(out, GetColumnOrdinal(column, out));
}
HRESULT GXRSFilter::GetValueSize(unsigned long ordinal, unsigned long* out) {
  GX_FORWARD_OUT(out, GetValueSize(ordinal, out));
}
HRESULT GXRSFilter::Close(unsigned long flags) { GX_FORWARD(Close(flags)); }
HRESULT GXRSFilter::GetValueInt(unsigned long ordinal, unsigned long* out) {
  GX_FORWARD_OUT(out, GetValueInt(ordinal, out));
}
HRESULT GXRSFilter::GetValueDouble(unsigned long ordinal, double* out) {
  GX_FORWARD_OUT(out, GetValueDouble(ordinal, out));
}
HRESULT GXRSFilter::GetValueString(unsigned long ordinal, char* buffer, unsigned long size) {
  GX_FORWARD_OUT(buffer, GetValueString(ordinal, buffer, size));
}
HRESULT GXRSFilter::GetValueDateString(unsigned long ordinal, char* buffer, unsigned long size) {
  GX_FORWARD_OUT(buffer, GetValueDateString(ordinal, buffer, size));
}
HRESULT GXRSFilter::GetValueText(unsigned long ordinal, char* buffer, unsigned long size) {
  GX_FORWARD_OUT(buffer, GetValueText(ordinal, buffer, size));
}
HRESULT GXRSFilter::GetValueTextPiece(unsigned long ordinal, unsigned long pieceSize, char* buffer,
                                      unsigned long size) {
  GX_FORWARD_OUT(buffer, GetValueTextPiece(ordinal, pieceSize, buffer, size));
}
HRESULT GXRSFilter::GetValueBinary(unsigned long ordinal, unsigned char* buffer, unsigned long size) {
  GX_FORWARD_OUT(buffer, GetValueBinary(ordinal, buffer, size));
}
HRESULT GXRSFilter::GetValueBinaryPiece(unsigned long ordinal, unsigned long pieceSize, unsigned char* buffer,
                                        unsigned long size) {
  GX_FORWARD_OUT(buffer, GetValueBinaryPiece(ordinal, pieceSize, buffer, size));
}
HRESULT GXRSFilter::WasNull(unsigned long ordinal, char* out) { GX_FORWARD_OUT(out, WasNull(ordinal, out)); }
HRESULT GXRSFilter::Flush() { GX_FORWARD(Flush()); }

#undef GX_FORWARD_OUT
#undef GX_FORWARD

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
