// GXJDBCDataError: the error chain of every object of the JDBC-style family
// (front end and drivers), and the two functions that fill one: a copy of
// another object's chain, and a logged message that is not the database's.
#pragma once

#include <atomic>
#include <cstdarg>
#include <deque>
#include <memory>
#include <mutex>

#include "gx/basic.h"
#include "gx/data2.h"
#include "gx/object.h"
#include "gx/eventlog.h"
#include "gx/msgdb.h"
#include "jdbc/common/dbcommon_export.h"

// Sizes of a record's texts, terminator included.
constexpr unsigned long GX_JDBC_ERROR_MESSAGE_SIZE = 256;
constexpr unsigned long GX_JDBC_ERROR_STATE_SIZE = 11;  // ten characters
// The most errors a chain holds unread; past it the oldest one is dropped,
// so that an object whose errors nobody reads does not grow without end.
constexpr unsigned long GX_JDBC_ERROR_CHAIN_MAX = 1024;

// Reason codes that the bound parameter arrays leave for the statements.
enum : unsigned long {
  GX_JDBC_REASON_NONE = 0,
  GX_JDBC_REASON_INDEX = 1,       // parameter index out of range
  GX_JDBC_REASON_TYPE = 2,        // parameter type conflict
  GX_JDBC_REASON_BATCH_ROW = 3,   // a parameter without a value in the batch row being closed
};

// Created with new (one reference for the creator); the last Release deletes
// it. The chain is read newest first and reading consumes it: the getters
// describe the current record, GetNextError moves past it. Records already
// read are dropped when the next error is added (nothing can reach them
// again). Safe to call from several threads: a query time-out records its
// cancel from the timer thread while the request thread may record its own.
class GX_DBCOMMON_API GXJDBCDataError final : public IGXDBError {
 public:
  GXJDBCDataError() = default;

  // IID_GXJDBCDataError answers the object itself (for its reason codes).
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)

  // No textual code: an empty text.
  HRESULT GetErrorCode(char* buffer, unsigned long size) override;
  // The current record's code as a 32-bit value, 0 when there is none.
  HRESULT GetErrorCodeNum(unsigned long* out) override;
  HRESULT GetErrorMessage(char* unused, char* buffer, unsigned long size) override;
  // "DAE".
  HRESULT GetErrorFacility(char* buffer, unsigned long size) override;
  HRESULT GetErrorSeverity(unsigned long* out) override;
  HRESULT GetState(char* buffer, unsigned long size) override;
  HRESULT GetNextError() override;
  // Null texts are empty; the state is cut to 10 characters, the message to 255.
  HRESULT SetNextError(unsigned long severity, const char* state, const char* message, int code) override;
  HRESULT GetErrorCount(unsigned long* out) override;
  HRESULT Clear() override;

  // Accept their arguments and change nothing.
  virtual HRESULT SetCode(unsigned long code);
  virtual HRESULT SetCode(const char* code, unsigned long length);
  virtual HRESULT SetMessage(const char* message, unsigned long length);

  // The cause of the last refused parameter operation (GX_JDBC_REASON_*).
  unsigned long GetReasonCode() const { return m_reason.load(std::memory_order_relaxed); }
  void SetReasonCode(unsigned long reason) { m_reason.store(reason, std::memory_order_relaxed); }

 private:
  ~GXJDBCDataError() = default;

  struct Record {
    int code;
    unsigned long severity;
    char state[GX_JDBC_ERROR_STATE_SIZE];
    char message[GX_JDBC_ERROR_MESSAGE_SIZE];
  };
  // The current record, or null when none is left.
  const Record* Current() const { return m_count ? &(*m_records)[m_count - 1] : nullptr; }

  GXBasic m_ref;
  mutable std::mutex m_mutex;
  // Oldest first: the last one is the head, the one added last. The
  // records read so far stand above m_count. Made with the first error:
  // every object of the family has a chain, most never hold an error.
  std::unique_ptr<std::deque<Record>> m_records;
  unsigned long m_count = 0;
  std::atomic<unsigned long> m_reason{GX_JDBC_REASON_NONE};
};

// Copies the error chain of `source` (any object that answers IGXDBError)
// into `target`, reading the source's chain to its end. The copy reads the
// source's errors oldest first. The target is not cleared first; a null
// target only consumes the source's chain. Failures of the source stop the
// copy silently.
GX_DBCOMMON_API void GXSaveJDBCError(IGXObject* source, GXJDBCDataError* target);

// Logs message `id` of `database` to `log` (severity 4 when kind is 2, else 2)
// and appends its text to `error` with severity `kind`, no state and code 0.
// The message arguments are the (type, value) pairs of gx/msgdb.h, closed by
// -1. Without a log or a database, only the error gets a text: "Message Id =
// <id>, message text can not be printed ." Any argument may be null.
GX_DBCOMMON_API void GXLogNonDBError(IGXEventLog* log, IGXMsgDB* database, IGXDBError* error,
                                     unsigned long id, unsigned long kind, ...);
GX_DBCOMMON_API void GXLogNonDBErrorVaArg(IGXEventLog* log, IGXMsgDB* database, IGXDBError* error,
                                          unsigned long id, unsigned long kind, va_list args);
