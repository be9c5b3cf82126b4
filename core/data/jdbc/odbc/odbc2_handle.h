// GXODBC2Handle: one ODBC statement handle shared by the statement that made
// it and the result sets that read its cursor. The handle is dropped when
// the last of them lets it go, so a result set that outlives its statement's
// Close never reads a freed handle.
//
// The handle's columns are bound into one result set's page at a time: that
// result set is its binder. A result set binds again before it fetches
// when another one bound since, and unbinds on its close only while it is
// still the binder, so no fetch ever writes into a page that is gone.
#pragma once

#include <memory>

#include "odbc2_api.h"

class GXODBC2Handle {
 public:
  GXODBC2Handle(const odbc2_vector_t* odbc, SQLHSTMT handle) : m_odbc(odbc), m_handle(handle) {}
  GXODBC2Handle(const GXODBC2Handle&) = delete;
  GXODBC2Handle& operator=(const GXODBC2Handle&) = delete;
  // Closed before it is dropped: the PostgreSQL driver frees the result of
  // a failed execution only on a close, so a drop alone left it behind.
  ~GXODBC2Handle() {
    if (!m_handle) return;
    m_odbc->SQLFreeStmt(m_handle, SQL_CLOSE);
    m_odbc->SQLFreeStmt(m_handle, SQL_DROP);
  }

  SQLHSTMT Get() const { return m_handle; }
  const void* Binder() const { return m_binder; }
  void SetBinder(const void* binder) { m_binder = binder; }

 private:
  const odbc2_vector_t* m_odbc;
  SQLHSTMT m_handle;
  const void* m_binder = nullptr;
};

using GXODBC2HandlePtr = std::shared_ptr<GXODBC2Handle>;
