// The event log: records of (message id, severity, flag, text), written by
// the engine to its log file and, when interactive, to stderr.
//
// Modules log with GXLogMsgEL, which formats a message of a database (see
// gx/msgdb.h) and hands the text to the log's WriteRecord.
#pragma once

#include <cstdarg>
#include <mutex>
#include <string>
#include <vector>

#include "gx/basic.h"
#include "gx/module.h"
#include "gx/msgdb.h"
#include "gx/results.h"
#include "gx/unknown.h"

// Severities used at the call sites.
enum : long {
  GX_SEV_INFO = 1,
  GX_SEV_WARNING = 2,
  GX_SEV_ERROR = 4,
};

struct IGXEventLog : IGXObject {
  // Prepares the log for use (the file log reopens its file, so a rotated
  // file is picked up); 0 on success.
  virtual HRESULT Initialize() = 0;
  // Reserved for periodic work; the logs of this library do nothing with it.
  virtual HRESULT SetSchedule(unsigned long a, unsigned long b) = 0;
  // Writes one record without a message id.
  virtual HRESULT WriteLog(long severity, unsigned long flag, const char* text) = 0;
  // Makes the records written so far durable.
  virtual HRESULT Flush() = 0;
  // Writes one record of a message id. A log that keeps no ids may leave this
  // out: the default passes the record on to WriteLog.
  virtual HRESULT WriteRecord(unsigned long id, long severity, unsigned long flag, const char* text) {
    (void)id;
    return WriteLog(severity, flag, text);
  }
  // Whether a record of this id and severity would be written: GXLogMsgEL
  // makes no text for one that would not. The default says every record is.
  virtual bool WantsRecord(unsigned long id, long severity) {
    (void)id;
    (void)severity;
    return true;
  }

 protected:
  ~IGXEventLog() = default;
};

// The event-log holder that an object using the log answers as a face:
// SetObject hands the owner a log, GetObject gives it back counted. The
// slots are IGXObjectClient's, through which GXUseContext calls every holder.
struct IGXEventLogClient : IGXObjectClient {
 protected:
  ~IGXEventLogClient() = default;
};

// Formats message `id` of `database` with the (type, value) pairs closed by
// -1 and writes it to `log`. A null log means the process default log (set by
// the engine host, below); without one the text goes to stdout as one line,
// which is what command-line tools rely on. A null database gives the
// "message 0x..." text. Nothing is written while the calling thread's logging
// is switched off. Always returns 0: logging never fails towards the caller.
HRESULT GXLogMsgEL(IGXEventLog* log, IGXMsgDB* database, unsigned long id, unsigned long severity,
                   unsigned long flag, ...);
HRESULT GXLogMsgELVaArg(IGXEventLog* log, IGXMsgDB* database, unsigned long id, unsigned long severity,
                        unsigned long flag, va_list args);

// A facility of codes from outside the message databases: its name and the
// text of one of its codes. pOSFACILITY is the operating system's (codes are
// errno values, texts strerror's).
struct GXLogFacility {
  const char* name;
  std::string (*text)(unsigned long code);
};
extern const GXLogFacility* const pOSFACILITY;

// Writes the text of `code` of `facility` ("<name> error <code>: <text>") to
// `log` (null: the process default log). Always 0.
HRESULT GXLogFacilityMsg(IGXEventLog* log, const GXLogFacility* facility, unsigned long code,
                         unsigned long severity, unsigned long flag);

// Switches the calling thread's records off (quiet = 1) or back on (0). Used
// around work whose expected failures should not fill the log, such as the
// accept thread's connection attempts to its own engine at start-up.
void GXLogMsgSwitchTL(unsigned long quiet);

// The process default log, used when GXLogMsgEL is given none. The setter
// keeps its own reference (null clears it); the getter gives one counted
// reference, or null.
void GXSetDefaultEventLog(IGXEventLog* log);
IGXEventLog* GXGetDefaultEventLog();

// Flushes the process default log; called by the engine at exit.
HRESULT GXFlushEventLog();

// The engine's event log.
struct GXEventLogOptions {
  enum class Console { Auto, Always, Never };
  // The log file, opened for appending (created when absent). Empty: no
  // file; the records then always go to stderr.
  std::string path;
  // Whether records also go to stderr; Auto copies them when stderr is a
  // terminal.
  Console console = Console::Auto;
  // Records of a lower severity are not written, except those of
  // `alwaysFacility` (the facility byte of their message id; 0: none).
  long minSeverity = 0;
  unsigned long alwaysFacility = 0;
};
// Creates the log; nonzero and a null *out when the file cannot be opened.
// Every record is one line, "2024-05-01T09:30:00.123Z ERROR 0x800B000C text",
// handed to the file whole: a thread logging alone writes its record before
// WriteRecord returns; of threads logging at once, one writes the records of
// all in batches, each thread's in the order it logged them, so lines never
// mix and none is lost. Control characters in the text are escaped so a
// record stays one line. When writing the file fails, the record goes to
// stderr instead.
HRESULT GXCreateEventLog(const GXEventLogOptions& options, IGXEventLog** out);

// A record as the capturing log keeps it.
struct GXLogRecord {
  unsigned long id;  // 0 for records written through WriteLog
  long severity;
  unsigned long flag;
  std::string text;
};

// The record with which a log file that refused records (a full disk) tells,
// once it takes them again, how many went to standard error instead (the
// engine host's message database holds its text).
constexpr unsigned long GX_MSG_LOG_RECORDS_MISSED = 0x8040002B;

// An event log for tests: keeps every record in memory. Create it with new
// (count 1); its last Release deletes it. Safe to use from several threads.
class GXEventLogCapture : public IGXEventLog {
 public:
  GXEventLogCapture() = default;
  virtual ~GXEventLogCapture() = default;

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override;
  unsigned long Release() override;
  HRESULT Initialize() override;
  HRESULT SetSchedule(unsigned long a, unsigned long b) override;
  HRESULT WriteLog(long severity, unsigned long flag, const char* text) override;
  HRESULT Flush() override;
  HRESULT WriteRecord(unsigned long id, long severity, unsigned long flag, const char* text) override;

  std::vector<GXLogRecord> Records() const;
  size_t Count() const;
  // Records of one message id.
  std::vector<GXLogRecord> RecordsOf(unsigned long id) const;
  void Clear();

 private:
  GXBasic m_ref;
  mutable std::mutex m_mutex;
  std::vector<GXLogRecord> m_records;
};
