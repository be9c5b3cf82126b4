// Long columns as streams of pieces.
#include "jdbc/common/jdbc_stream.h"

#include "gx/object.h"

GXJDBCStream::GXJDBCStream(IGXDBResultSet* resultSet, unsigned long streamType, unsigned long column)
    : m_type(streamType), m_resultSet(resultSet), m_column(column) {
  if (m_resultSet) m_resultSet->AddRef();
}

GXJDBCStream::~GXJDBCStream() {
  if (m_resultSet) m_resultSet->Release();
}

HRESULT GXJDBCStream::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXDBStream, this}},
                      GX_CFDLL_CODES);
}

// The result set's reference is kept here and goes only in the destructor, so a closed stream
// still holds its result set.
HRESULT GXJDBCStream::Close() {
  m_open = false;
  return GX_OK;
}

HRESULT GXJDBCStream::GetBuffer(IGXBuffer** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!m_open || !m_resultSet) return GXE_JDBC_NOOWNER;
  HRESULT hr = m_resultSet->GetNextBuffer(m_column, GX_JDBC_STREAM_PIECE, out);
  // Only the end of the data closes the stream from here. After another failure m_open stays true,
  // so the next call asks the result set again.
  if (hr == GXE_JDBC_NOMOREDATA) m_open = false;
  return hr;
}

HRESULT GXJDBCStream::GetType(unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = m_type;
  return GX_OK;
}
