/*
 * Opens, parses and closes OCI cursors, and logs failed steps through the owning connection.
 * GXOrclCursor serves one operation: Open must succeed before Parse, and Take leaves its
 * destructor nothing to close. GXCda then shares a cursor by reference count.
 */
#include "orcl_cursor.h"

#include "gx/object.h"
#include "orcl_conn.h"

// --- GXCda ----------------------------------------------------------------------

GXCda::GXCda(std::unique_ptr<cda_def> cursor, GXDSORCLConn* conn) : m_cursor(std::move(cursor)), m_conn(conn) {
  if (m_conn) m_conn->AddRef();
}

GXCda::~GXCda() {
  // The cursor is closed before the connection is released, because it was opened on that
  // connection's logon.
  if (m_cursor) oclose(m_cursor.get());
  m_cursor.reset();
  if (m_conn) m_conn->Release();
}

HRESULT GXCda::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}}, GX_CFDLL_CODES);
}

unsigned long GXCda::Release() {
  const unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

// --- GXOrclCursor -----------------------------------------------------------------

HRESULT GXOrclCursor::Open(const char* allocContext, const char* openContext) {
  // Lets one object be opened repeatedly without leaking the earlier cursor.
  Close(m_closeContext);
  m_cda.reset(new (std::nothrow) cda_def{});
  if (!m_cda) {
    m_conn->LogContext(allocContext);
    return GXE_OUTOFMEMORY;
  }
  if (oopen(m_cda.get(), m_conn->Lda(), nullptr, -1, -1, nullptr, -1) != 0) {
    m_conn->Log(m_cda.get(), openContext);
    // The cursor never opened, so it is freed without oclose.
    m_cda.reset();
    return GXE_NOTAVAILABLE;
  }
  return GX_OK;
}

HRESULT GXOrclCursor::Parse(const char* label, const char* sql, int deferred, const char* context, int quietCode) {
  m_conn->Debug(label, sql);
  if (oparse(m_cda.get(), sql, -1, deferred, 1) == 0) return GX_OK;
  if (m_cda->rc != quietCode) m_conn->Log(m_cda.get(), context);
  return GXE_NOTAVAILABLE;
}

HRESULT GXOrclCursor::Failed(const char* context) {
  m_conn->Log(m_cda.get(), context);
  return GXE_NOTAVAILABLE;
}

void GXOrclCursor::Close(const char* context) {
  if (!m_cda) return;
  if (oclose(m_cda.get()) != 0) m_conn->Log(m_cda.get(), context);
  m_cda.reset();
}
