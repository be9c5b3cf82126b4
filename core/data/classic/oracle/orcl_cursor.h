// The Oracle driver's cursors.
//
// GXCda: the counted wrapper of one open OCI cursor that a result set or a
// statement holds; it holds the connection the cursor was opened on, and its
// last Release closes the cursor and lets the connection go (back to its
// cache).
//
// GXOrclCursor: the cursor of one statement that a connection operation runs
// itself (a dictionary query, a trigger's DDL): opened on the connection's
// login, every failed step logged with the operation's context, closed at
// its end unless handed out.
#pragma once

#include <memory>
#include <string>

#include "gx/basic.h"
#include "gx/dataaccess.h"
#include "gx/module_glue.h"
#include "oci7.h"

class GXDSORCLConn;

class GXCda final : public IGXObject {
 public:
  // Takes the open cursor; `conn` is counted (null: none).
  GXCda(std::unique_ptr<cda_def> cursor, GXDSORCLConn* conn);
  GXCda(const GXCda&) = delete;
  GXCda& operator=(const GXCda&) = delete;

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;

  cda_def* Cursor() const { return m_cursor.get(); }
  GXDSORCLConn* Conn() const { return m_conn; }

 private:
  ~GXCda();
  std::unique_ptr<cda_def> m_cursor;
  GXBasic m_ref;
  GXDllLock m_lock;
  GXDSORCLConn* m_conn;  // counted, or null
};

class GXOrclCursor {
 public:
  explicit GXOrclCursor(GXDSORCLConn* conn) : m_conn(conn) {}
  GXOrclCursor(const GXOrclCursor&) = delete;
  GXOrclCursor& operator=(const GXOrclCursor&) = delete;
  // Closes the cursor (logged with the close context last given) unless
  // it was handed out.
  ~GXOrclCursor() { Close(m_closeContext); }

  // A new cursor opened on the connection's login: 0; GXE_OUTOFMEMORY when it
  // cannot be allocated, GXE_NOTAVAILABLE when oopen fails (both logged).
  HRESULT Open(const char* allocContext, const char* openContext);
  // The SQL debug record with `label`, then oparse (length -1, language 1).
  // A failure is logged with `context` unless its code is `quietCode`.
  HRESULT Parse(const char* label, const char* sql, int deferred, const char* context, int quietCode = -1);
  // Binds a text to ":n"; the text must outlive the execution. The
  // client library's answer.
  int BindText(int32_t n, const std::string& text) {
    return obndrn(m_cda.get(), n, const_cast<char*>(text.data()), static_cast<int32_t>(text.size()), GXOCI_VARCHAR2,
                  0, nullptr, nullptr, 0, 0);
  }
  // A failed call's code logged with `context`; GXE_NOTAVAILABLE.
  HRESULT Failed(const char* context);
  // oclose, logged with `context` on failure; the cursor is freed anyway.
  void Close(const char* context);
  // The close context the destructor uses.
  void CloseWith(const char* context) { m_closeContext = context; }
  // The open cursor, now the caller's.
  std::unique_ptr<cda_def> Take() { return std::move(m_cda); }

  cda_def* get() const { return m_cda.get(); }
  uint16_t Code() const { return m_cda ? m_cda->rc : 0; }

 private:
  GXDSORCLConn* m_conn;
  std::unique_ptr<cda_def> m_cda;
  const char* m_closeContext = "oclose()";
};
