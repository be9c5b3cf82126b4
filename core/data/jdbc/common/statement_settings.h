// The settings every statement of a JDBC-style driver keeps and reports,
// with the checks of the ones it refuses, and the IGXDBStatement operations
// over them. A scrollable type becomes 1004 with concurrency 1007: the
// drivers read rows forward only (the front end scrolls).
#pragma once

#include <cstdint>

#include "gx/data2.h"
#include "jdbc/common/jdbc_error.h"

// The driver's messages of the refused settings.
struct GXStatementSettingMessages {
  uint32_t forwardOnly;  // a direction a forward-only statement cannot take
  uint32_t fetchSize;    // a fetch size out of range
  uint32_t badArgument;  // a null out
  bool zeroKeepsFetchSize;  // SetFetchSize(0) leaves the size as it was
};

struct GXStatementSettings {
  GXStatementSettings(int resultType, int resultConcurrency, const GXStatementSettingMessages& driverMessages)
      : type(resultType), concurrency(resultConcurrency), messages(driverMessages) {
    if (type == GX_JDBC_TYPE_SCROLL_INSENSITIVE || type == GX_JDBC_TYPE_SCROLL_SENSITIVE) {
      type = GX_JDBC_TYPE_SCROLL_INSENSITIVE;
      concurrency = GX_JDBC_CONCUR_READ_ONLY;
    }
  }

  template <class T>
  static HRESULT Report(T value, T* out) {
    if (!out) return GXE_POINTER;
    *out = value;
    return GX_OK;
  }
  // A forward-only statement takes only 1000 (else the forward-only
  // message, GXE_NOTAVAILABLE). `module` logs with LogNonDBError(error, id, kind,
  // ...).
  template <class Module>
  HRESULT SetFetchDirection(Module* module, GXJDBCDataError* error, int value) {
    if (type == GX_JDBC_TYPE_FORWARD_ONLY && value != GX_JDBC_FETCH_FORWARD) {
      module->LogNonDBError(error, messages.forwardOnly, 2, GX_MSGARG_END);
      return GXE_NOTAVAILABLE;
    }
    direction = value;
    return GX_OK;
  }
  // A null out: the bad-argument message naming `function`, GXE_CF_POINTER.
  template <class Module>
  HRESULT GetFetchDirection(Module* module, GXJDBCDataError* error, int* out, const char* function) const {
    if (!out) {
      module->LogNonDBError(error, messages.badArgument, 2, GX_MSGARG_STRING, function, GX_MSGARG_END);
      return GXE_CF_POINTER;
    }
    *out = direction;
    return GX_OK;
  }
  // Negative, or above a maximum row count above 0: the fetch-size message,
  // GXE_NOTAVAILABLE.
  template <class Module>
  HRESULT SetFetchSize(Module* module, GXJDBCDataError* error, int rows) {
    if (rows < 0 || (maxRows > 0 && rows > maxRows)) {
      module->LogNonDBError(error, messages.fetchSize, 2, GX_MSGARG_END);
      return GXE_NOTAVAILABLE;
    }
    if (rows == 0 && messages.zeroKeepsFetchSize) return GX_OK;
    fetchSize = rows;
    return GX_OK;
  }
  // Negative: GXE_POINTER.
  HRESULT SetMaxRows(int rows) {
    if (rows < 0) return GXE_POINTER;
    maxRows = rows;
    return GX_OK;
  }

  int type;
  int concurrency;
  GXStatementSettingMessages messages;
  int direction = GX_JDBC_FETCH_FORWARD;
  int fetchSize = 10;
  int maxRows = 0;
  unsigned long maxFieldSize = 0;
  unsigned long queryTimeout = 0;
};

// The IGXDBStatement settings operations of class C, over its member
// m_set, its module m_module and its error object m_error; `TPL` is the
// template head of a class template's members (empty for a class) and
// `NAME` the function name GetFetchDirection reports.
#define GX_STATEMENT_SETTINGS_IMPL_AS(TPL, C, NAME)                                                    \
  TPL HRESULT C::SetFetchDirection(int d) { return m_set.SetFetchDirection(m_module.get(), m_error.get(), d); } \
  TPL HRESULT C::GetFetchDirection(int* out) {                                                        \
    return m_set.GetFetchDirection(m_module.get(), m_error.get(), out, NAME);                         \
  }                                                                                                   \
  TPL HRESULT C::SetFetchSize(int rows) { return m_set.SetFetchSize(m_module.get(), m_error.get(), rows); } \
  TPL HRESULT C::GetFetchSize(int* out) { return m_set.Report(m_set.fetchSize, out); }                \
  TPL HRESULT C::GetResultSetConcurrency(int* out) { return m_set.Report(m_set.concurrency, out); }   \
  TPL HRESULT C::GetResultSetType(int* out) { return m_set.Report(m_set.type, out); }                 \
  TPL HRESULT C::GetMaxFieldSize(unsigned long* out) { return m_set.Report(m_set.maxFieldSize, out); } \
  TPL HRESULT C::GetMaxRows(int* out) { return m_set.Report(m_set.maxRows, out); }                    \
  TPL HRESULT C::GetQueryTimeout(unsigned long* out) { return m_set.Report(m_set.queryTimeout, out); } \
  TPL HRESULT C::SetMaxFieldSize(unsigned long size) {                                                \
    m_set.maxFieldSize = size;                                                                        \
    return GX_OK;                                                                                     \
  }                                                                                                   \
  TPL HRESULT C::SetMaxRows(int rows) { return m_set.SetMaxRows(rows); }                              \
  TPL HRESULT C::SetQueryTimeout(unsigned long seconds) {                                             \
    m_set.queryTimeout = seconds;                                                                     \
    return GX_OK;                                                                                     \
  }
#define GX_STATEMENT_SETTINGS_IMPL(C) GX_STATEMENT_SETTINGS_IMPL_AS(, C, #C "::GetFetchDirection")
