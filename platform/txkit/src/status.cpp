// The texts of the kit's statuses.
#include <cstdio>

#include "txkit/status.h"

namespace {

// Turns a status code into a fixed English text. A constant table pairs the statuses with their
// texts, and encina_StatusToString walks it from the top, comparing codes for equality. A match
// yields a pointer to a string literal; a code without a row is formatted in hexadecimal into a
// buffer of the calling thread. No lock is needed, because the table is constant and the buffer is
// per thread.
struct StatusText {
  encina_status_t status;
  const char* text;
};

// The lookup needs no particular order, but the first match wins, so a second row with the same
// value would never be reached. Nothing checks at build time that a status has a row: one added
// without a text is reported as unknown. Some texts repeat a limit as a literal, such as the 64
// stack entries that kMaxStackDepth sets, and must be changed along with it.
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
    {TRAN_BAD_MESSAGE, "a communication message does not parse"},
    {TRAN_NO_COMM_SERVICE, "no communication service is initialised"},
    {TRAN_NOT_ORIGINATOR, "an imported transaction is ended by its superior"},
    {TRAN_UNKNOWN_TID, "no transaction has that id"},
    {TRAN_ROLLED_BACK, "the transaction has been rolled back"},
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
    {LOG_BUFFER_TOO_SMALL, "the log record is longer than the buffer"},
    {LOG_END_OF_CURSOR, "the log cursor has read its last record"},
    {LOG_BAD_ARGUMENT, "a log argument is null, empty or too long"},
    {LOG_NOT_LOG_VOLUME, "the volume holds no log"},
    {LOG_UNKNOWN_FILE, "no log file has that name"},
    {LOG_FILE_EXISTS, "the log volume already holds a log file"},
    {LOG_RECORD_TOO_LARGE, "the log record is larger than a log segment"},
    {LOG_FULL, "the log is full: no segment is free below the archive tails"},
    {LOG_LSN_OUT_OF_RANGE, "the log position is outside the log"},
    {LOG_UNKNOWN_ARCHIVE, "no log archive has that name"},
    {LOG_ARCHIVE_EXISTS, "a log archive of that name exists"},
    {LOG_TOO_MANY_ARCHIVES, "too many log archives (8)"},
    {LOG_IO_FAILED, "the log volume could not be read or written"},
    {LOG_VOLUME_TOO_SMALL, "the volume is too small for a log (3 MiB)"},
    {LOG_ALREADY_OPEN, "the log file is already open"},
    {LOG_BAD_VOLUME, "the log volume's header is damaged"},
    {VOL_NOT_INITIALIZED, "the volume service is not initialized (vol_Init)"},
    {VOL_BAD_ARGUMENT, "a volume argument is null, empty or too long"},
    {VOL_NOT_REGULAR_FILE, "the disk is not a regular file"},
    {VOL_IO_FAILED, "the disk could not be read or written"},
    {VOL_UNKNOWN_DISK, "no initialized disk has that name"},
    {VOL_UNKNOWN_VOLUME, "no volume has that name or id"},
    {VOL_BAD_REGION, "the region is empty or reaches beyond its disk"},
    {VOL_PAGES_IN_USE, "the region overlaps pages another region holds"},
    {VOL_DISK_FREE, "the disk is free (it has no label)"},
    {VOL_DISK_IN_USE, "the disk holds a label or is in use"},
    {VOL_NAME_EXISTS, "a volume of that name exists"},
    {VOL_TOO_MANY, "too many disks, volumes, regions or mirrors"},
    {VOL_NO_MIRROR_LEFT, "every mirror of the volume has failed"},
    {VOL_VOLUME_IN_USE, "the volume is mapped or holds a log"},
    {VOL_BAD_CATALOGUE, "the volume catalogue does not parse"},
    {VOL_ALREADY_INITIALIZED, "the volume service is already initialized"},
    {VOL_LAST_MIRROR, "the mirror is the last one in use"},
    {VOL_TOO_SMALL, "the mirror or disk is too small"},
    {RESTART_NOT_INITIALIZED, "the restart service is not initialized (restart_Initialize)"},
    {RESTART_BAD_ARGUMENT, "the restart files are not named \"main:backup\", or the data are too large"},
    {RESTART_FILES_CORRUPT, "the restart files exist but neither holds a valid copy"},
    {RESTART_IO_FAILED, "a restart file could not be written"},
    {RESTART_ALREADY_INITIALIZED, "the restart service is already initialized"},
};

}  // namespace

// The result is never null, so it can go straight to a %s. The caller must not free it. A text
// from the table lasts as long as the process, but the text for an unknown code lasts only until
// the same thread asks about another unknown code, or ends.
extern "C" const char* encina_StatusToString(encina_status_t status) {
  // A linear scan: success sits in the first row and is found at once, while an unknown code costs
  // a full pass.
  for (const StatusText& t : kTexts)
    if (t.status == status) return t.text;
  // Thread-local because the pointer outlives the call, which rules out an automatic array, and
  // because a plain static array could be overwritten by another thread. The longest text needs 26
  // of the 48 bytes: 17 for the words and "0x", 8 digits and the terminator.
  thread_local char unknown[48];
  // The digits are padded to eight, so a code 0x2a without a row reads "unknown status
  // 0x0000002a".
  std::snprintf(unknown, sizeof unknown, "unknown status 0x%08x", status);
  // Two unknown codes converted on one thread share this buffer. If both results are arguments of
  // a single printf, both show the same text, so copy the first before asking for the second.
  return unknown;
}
