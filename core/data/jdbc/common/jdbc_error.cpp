// The error chain of the JDBC-style family, and the copy and log functions
// that fill it.
#include "jdbc/common/jdbc_error.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "gx/object.h"
#include "gx/ptr.h"

namespace {

// Copies `text` (null: empty) into `out` of `size` bytes, cut to fit and
// terminated. `size` is at least 1.
void CopyCut(const char* text, char* out, unsigned long size) {
  size_t n = text ? std::strlen(text) : 0;
  // One byte is kept for the terminator: with a size of 11, a text of 12 characters keeps 10.
  if (n > size - 1) n = size - 1;
  // A null text has length 0 here, so memcpy never receives a null pointer.
  if (n) std::memcpy(out, text, n);
  out[n] = '\0';
}

}  // namespace

HRESULT GXJDBCDataError::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IGXDBError, this},
                       {&IID_IGXError, this},
                       {&IID_IGXObject, this},
                       {&IID_IUnknown, this},
                       {&IID_GXJDBCDataError, this}});
}

HRESULT GXJDBCDataError::GetErrorCode(char* buffer, unsigned long size) {
  if (!buffer || size == 0) return GXE_POINTER;
  buffer[0] = '\0';
  return GX_OK;
}

// The code passes through uint32_t so that a negative one is not sign-extended where unsigned long
// is 64 bits wide: -1 is reported as 4294967295.
HRESULT GXJDBCDataError::GetErrorCodeNum(unsigned long* out) {
  if (!out) return GXE_POINTER;
  std::lock_guard<std::mutex> hold(m_mutex);
  const Record* r = Current();
  *out = r ? static_cast<uint32_t>(r->code) : 0;
  return GX_OK;
}

HRESULT GXJDBCDataError::GetErrorMessage(char*, char* buffer, unsigned long size) {
  if (!buffer || size == 0) return GXE_POINTER;
  // Held until the copy is done, since the record pointer leads into the deque, which SetNextError
  // or Clear may change from another thread.
  std::lock_guard<std::mutex> hold(m_mutex);
  const Record* r = Current();
  CopyCut(r ? r->message : nullptr, buffer, size);
  return GX_OK;
}

HRESULT GXJDBCDataError::GetErrorFacility(char* buffer, unsigned long size) {
  if (!buffer || size == 0) return GXE_POINTER;
  CopyCut("DAE", buffer, size);
  return GX_OK;
}

HRESULT GXJDBCDataError::GetErrorSeverity(unsigned long* out) {
  if (!out) return GXE_POINTER;
  std::lock_guard<std::mutex> hold(m_mutex);
  const Record* r = Current();
  *out = r ? r->severity : 0;
  return GX_OK;
}

HRESULT GXJDBCDataError::GetState(char* buffer, unsigned long size) {
  if (!buffer || size == 0) return GXE_POINTER;
  std::lock_guard<std::mutex> hold(m_mutex);
  const Record* r = Current();
  CopyCut(r ? r->state : nullptr, buffer, size);
  return GX_OK;
}

// Only the count moves; the record stays in the deque until the next SetNextError or Clear. On an
// empty chain the call does nothing and still returns GX_OK.
HRESULT GXJDBCDataError::GetNextError() {
  std::lock_guard<std::mutex> hold(m_mutex);
  if (m_count) --m_count;
  return GX_OK;
}

HRESULT GXJDBCDataError::SetNextError(unsigned long severity, const char* state, const char* message, int code) {
  // The record is filled before the lock is taken, so the mutex covers only the change to the
  // chain.
  Record r;
  r.code = code;
  r.severity = severity;
  CopyCut(state, r.state, sizeof r.state);
  CopyCut(message, r.message, sizeof r.message);
  std::lock_guard<std::mutex> hold(m_mutex);
  try {
    // The new record goes in front of the current one: what was read before
    // it is out of reach from now on.
    if (!m_records) m_records = std::make_unique<std::deque<Record>>();
    // Cuts off the records already read, which stand above m_count. With three records of which
    // two were read, m_count is 1: the resize leaves the oldest, and the push below makes the
    // count 2.
    m_records->resize(m_count);
    // After the resize the deque holds exactly m_count records, so a full chain loses its oldest
    // unread one at the front.
    if (m_count == GX_JDBC_ERROR_CHAIN_MAX) {
      m_records->pop_front();
      --m_count;
    }
    m_records->push_back(r);
    // Raised only after push_back has succeeded, so the count never covers a record that was not
    // stored.
    ++m_count;
  } catch (const std::bad_alloc&) {
    // Out of memory: the error is not recorded; the chain stays as it was.
  }
  return GX_OK;
}

HRESULT GXJDBCDataError::GetErrorCount(unsigned long* out) {
  if (!out) return GXE_POINTER;
  std::lock_guard<std::mutex> hold(m_mutex);
  *out = m_count;
  return GX_OK;
}

HRESULT GXJDBCDataError::Clear() {
  // Declared outside the locked block so that the old records are freed after the mutex is
  // released. The reason code is not reset.
  std::unique_ptr<std::deque<Record>> gone;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    gone.swap(m_records);
    m_count = 0;
  }
  return GX_OK;
}

HRESULT GXJDBCDataError::SetCode(unsigned long) { return GX_OK; }
HRESULT GXJDBCDataError::SetCode(const char*, unsigned long) { return GX_OK; }
HRESULT GXJDBCDataError::SetMessage(const char*, unsigned long) { return GX_OK; }

// Each record read is pushed as the target's newest, which reverses the order: a source read as C,
// B, A leaves A as the target's current record, ahead of anything the target held before.
void GXSaveJDBCError(IGXObject* source, GXJDBCDataError* target) {
  if (!source) return;
  GXPtr<IGXDBError> chain;
  if (source->QueryInterface(IID_IGXDBError, chain.put_void()) != GX_OK || !chain) return;
  unsigned long count = 0;
  if (chain->GetErrorCount(&count) != GX_OK) return;
  // A chain holds at most GX_JDBC_ERROR_CHAIN_MAX records; a source that
  // keeps counting past that is not walked for ever.
  for (unsigned long walked = 0; count > 0 && walked < GX_JDBC_ERROR_CHAIN_MAX; ++walked) {
    // Fresh zeroed buffers each round: a getter that fails without writing yields an empty text,
    // not the previous record's. The getters' results are not checked.
    char state[GX_JDBC_ERROR_STATE_SIZE] = {};
    char message[GX_JDBC_ERROR_MESSAGE_SIZE] = {};
    unsigned long severity = 0;
    unsigned long code = 0;
    chain->GetState(state, sizeof state);
    chain->GetErrorMessage(nullptr, message, sizeof message);
    chain->GetErrorSeverity(&severity);
    chain->GetErrorCodeNum(&code);
    // Undoes the widening of GetErrorCodeNum: 4294967295 becomes -1 again.
    if (target) target->SetNextError(severity, state, message, static_cast<int>(static_cast<uint32_t>(code)));
    chain->GetNextError();
    // The count is read anew after each step, so the loop ends when the source reports 0.
    if (chain->GetErrorCount(&count) != GX_OK) break;
  }
}

void GXLogNonDBErrorVaArg(IGXEventLog* log, IGXMsgDB* database, IGXDBError* error, unsigned long id,
                          unsigned long kind, va_list args) {
  if (log && database) {
    va_list forLog;
    // Reading a va_list uses it up, so the log and the text each get their own copy, and args
    // itself stays unread for the caller, who ends it.
    va_copy(forLog, args);
    GXLogMsgELVaArg(log, database, id, kind == 2 ? GX_SEV_ERROR : GX_SEV_WARNING, 1, forLog);
    va_end(forLog);
    if (!error) return;
    va_list forText;
    va_copy(forText, args);
    // The returned text is owned here and freed with delete[]; a null result becomes an empty
    // message below.
    std::unique_ptr<char[]> text(GXGetMsgStrVaArg(database, id, forText));
    va_end(forText);
    error->SetNextError(kind, nullptr, text ? text.get() : "", 0);
    return;
  }
  // Reached when the log or the database is null: a database without a log is not asked for the
  // text either.
  if (!error) return;
  char text[1024];
  std::snprintf(text, sizeof text, "Message Id = %d, message text can not be printed .",
                static_cast<int>(static_cast<uint32_t>(id)));
  error->SetNextError(kind, nullptr, text, 0);
}

void GXLogNonDBError(IGXEventLog* log, IGXMsgDB* database, IGXDBError* error, unsigned long id,
                     unsigned long kind, ...) {
  va_list args;
  va_start(args, kind);
  // The va_list is started and ended here; the callee works only on copies.
  GXLogNonDBErrorVaArg(log, database, error, id, kind, args);
  va_end(args);
}
