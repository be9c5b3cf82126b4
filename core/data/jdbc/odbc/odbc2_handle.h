// GXODBC2Handle: one ODBC statement handle shared by the statement that made
// it and the result sets that read its cursor. The handle is dropped when
// the last of them lets it go, so a result set that outlives its statement's
// Close never reads a freed handle.
//
// The handle's columns are bound into one result set's page at a time: that
// result set is its binder. A result set binds again before it fetches
// when another one bound since, and unbinds on its close only while it is
// still the binder, so no fetch ever writes into a page that is gone.
//
// GXODBC2KeptStatements: the prepared statements a connection keeps for
// their next use (driver_kit/statement_cache.h), by the kind and text they
// were prepared for, each with the schema version it was prepared under. A
// prepared statement's handle goes there when the last of its users lets it
// go, its cursor closed, its columns unbound and its parameters reset,
// unless anything about it failed or changed it. The connection and the
// handles it lent share it: once the connection has dropped what it kept,
// a handle let go later is freed instead.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "driver_kit/odbc_library.h"
#include "driver_kit/statement_cache.h"
#include "odbc2_api.h"

// Statements a connection keeps, as the classic driver's default.
inline constexpr size_t kOdbc2KeptStatements = 16;

class GXODBC2KeptStatements {
 public:
  struct Kept {
    SQLHSTMT handle;
    int64_t schema;
    bool operator==(const Kept&) const = default;
  };
  GXODBC2KeptStatements(const odbc2_vector_t* odbc, size_t capacity) : m_odbc(odbc) { m_cache.SetCapacity(capacity); }

  // The handle kept for `key` under schema version `schema`, no longer kept;
  // one of an older version drops every kept handle (they may describe old
  // columns). A negative version (not known) takes none.
  std::optional<SQLHSTMT> Take(const std::string& key, int64_t schema) {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (!m_open || schema < 0) return std::nullopt;
    std::optional<Kept> kept = m_cache.Take(key);
    if (!kept) return std::nullopt;
    if (kept->schema == schema) return kept->handle;
    m_odbc->SQLFreeStmt(kept->handle, SQL_DROP);
    for (const Kept& other : m_cache.TakeAll()) m_odbc->SQLFreeStmt(other.handle, SQL_DROP);
    return std::nullopt;
  }
  // True when `handle` is kept for `key`; false when the caller frees it.
  bool Keep(const std::string& key, SQLHSTMT handle, int64_t schema) {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (!m_open || schema < 0 || !GXOdbcOk(m_odbc->SQLFreeStmt(handle, SQL_CLOSE))) return false;
    m_odbc->SQLFreeStmt(handle, SQL_UNBIND);
    m_odbc->SQLFreeStmt(handle, SQL_RESET_PARAMS);
    if (std::optional<Kept> out = m_cache.Put(key, {handle, schema})) {
      if (out->handle == handle) return false;
      m_odbc->SQLFreeStmt(out->handle, SQL_DROP);
    }
    return true;
  }
  // Frees every kept handle and keeps none from now on.
  void DropAll() {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_open = false;
    for (const Kept& kept : m_cache.TakeAll()) m_odbc->SQLFreeStmt(kept.handle, SQL_DROP);
  }
  size_t Size() const { return m_cache.Size(); }

 private:
  const odbc2_vector_t* m_odbc;
  mutable std::mutex m_mutex;
  bool m_open = true;
  GXStatementCache<Kept> m_cache;
};

class GXODBC2Handle {
 public:
  GXODBC2Handle(const odbc2_vector_t* odbc, SQLHSTMT handle) : m_odbc(odbc), m_handle(handle) {}
  GXODBC2Handle(const GXODBC2Handle&) = delete;
  GXODBC2Handle& operator=(const GXODBC2Handle&) = delete;
  // Closed before it is dropped: the PostgreSQL driver frees the result of
  // a failed execution only on a close, so a drop alone left it behind.
  ~GXODBC2Handle() {
    if (!m_handle) return;
    if (m_kept && m_kept->Keep(m_key, m_handle, m_schema)) return;
    m_odbc->SQLFreeStmt(m_handle, SQL_CLOSE);
    m_odbc->SQLFreeStmt(m_handle, SQL_DROP);
  }

  // Kept in `kept` for `key` when let go, unless DontKeep is called first.
  void KeepIn(std::shared_ptr<GXODBC2KeptStatements> kept, std::string key, int64_t schema) {
    m_kept = std::move(kept);
    m_key = std::move(key);
    m_schema = schema;
  }
  // Something failed on the handle or changed it: it is freed when let go.
  void DontKeep() { m_kept.reset(); }

  SQLHSTMT Get() const { return m_handle; }
  const void* Binder() const { return m_binder; }
  void SetBinder(const void* binder) { m_binder = binder; }

 private:
  const odbc2_vector_t* m_odbc;
  SQLHSTMT m_handle;
  const void* m_binder = nullptr;
  std::shared_ptr<GXODBC2KeptStatements> m_kept;
  std::string m_key;
  int64_t m_schema = -1;
};

using GXODBC2HandlePtr = std::shared_ptr<GXODBC2Handle>;
