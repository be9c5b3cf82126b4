// The texts of the kit's statuses.
#include <cstdio>

#include "txkit/status.h"

namespace {

struct StatusText {
  encina_status_t status;
  const char* text;
};

constexpr StatusText kTexts[] = {
    {ENCINA_OK, "success"},
    {TRAN_NOT_INITIALIZED, "the transaction service is not initialized (tran_Init)"},
    {TRAN_NOT_READY, "the transaction service is not ready (tran_Ready)"},
    {TRAN_BAD_ARGUMENT, "an argument is null or out of range"},
    {TRAN_NESTED_UNSUPPORTED, "nested transactions are not supported"},
    {TRAN_ALREADY_ENDED, "the transaction has already been ended"},
    {TRAN_ALREADY_ABORTED, "the transaction is being rolled back"},
    {TRAN_TOO_LATE_TO_ABORT, "the transaction has been decided and can no longer be rolled back"},
    {TRAN_TOO_LATE, "the transaction has passed the phase of that callback"},
    {TRAN_NOT_ACTIVE, "the transaction is no longer active"},
    {TRAN_BRANCH_START_FAILED, "a resource manager refused the transaction's branch; the transaction rolls back"},
    {TRAN_NO_TRANSACTION, "the thread has no association to end"},
    {TRAN_ALREADY_READY, "the transaction service is already ready"},
    {TRAN_ALREADY_INITIALIZED, "the transaction service is already initialized"},
    {TRAN_NOT_FORCEABLE, "the transaction has nothing that can be forced"},
    {TRAN_BAD_PROPERTY_KEY, "no such transaction property"},
    {TRAN_STACK_TOO_DEEP, "the thread's transaction stack is full (64 entries)"},
    {TRAN_VALUE_NOT_OWNED, "the value belongs to the transaction kit"},
    {TRAN_TOO_MANY_TRANSACTIONS, "too many transactions are in progress"},
    {TRAN_NO_RECOVERY_SERVICE, "no recovery service is registered"},
    {TRAN_RECOVERY_REFUSED, "the recovery service refused the transaction's record"},
    {TRAN_BAD_LOG_RECORD, "a recovery record does not parse"},
    {TRAN_UNKNOWN_TID, "no transaction has that id"},
    {TMXA_BAD_SWITCH, "the XA switch is null or lacks an entry point"},
    {TMXA_INFO_TOO_LONG, "an XA open or close string is longer than 256 bytes"},
    {TMXA_REGISTRATION_CLOSED, "resource managers can no longer be registered (tmxa_Init has run)"},
    {TMXA_ALREADY_INITIALIZED, "the XA service is already initialized"},
    {TMXA_NOT_INITIALIZED, "the XA service is not initialized (tmxa_Init)"},
    {TMXA_OPEN_FAILED, "a resource manager could not be opened"},
    {TMXA_TOO_MANY_RMS, "too many resource managers (32)"},
    {TMXA_BAD_ARGUMENT, "an XA argument is null"},
    {TRACE_BAD_SPECIFICATION, "the trace specification does not parse"},
    {TRACE_UNKNOWN_MODULE, "no trace module has that name"},
    {TRACE_UNKNOWN_COMPONENT, "the trace module has no component of that name"},
    {TRACE_BAD_ARGUMENT, "a trace argument is null or too long"},
    {TRACE_MODULE_EXISTS, "a trace module of that name is already registered"},
    {TRACE_TOO_MANY, "too many trace modules, components or upcalls"},
    {TRACE_NOT_REGISTERED, "that trace upcall is not registered"},
    {TRACE_FILE_FAILED, "a trace file could not be opened or written"},
};

}  // namespace

extern "C" const char* encina_StatusToString(encina_status_t status) {
  for (const StatusText& t : kTexts)
    if (t.status == status) return t.text;
  thread_local char unknown[48];
  std::snprintf(unknown, sizeof unknown, "unknown status 0x%08x", status);
  return unknown;
}
