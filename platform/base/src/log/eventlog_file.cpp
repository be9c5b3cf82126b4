// The engine's event log: one line per record, appended to the log file and,
// when interactive, copied to stderr. A record is formatted by the thread
// that logs it, outside any lock, and appended whole to the lines waiting
// for the file. The thread that finds no write under way writes what waits,
// in one append, and goes on until nothing waits; the others return at once.
// Many threads logging at once thus cost one short lock each and few writes,
// instead of queueing on the file one write at a time.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <new>
#include <string>

#include "gx/eventlog.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "log_record_line.h"

namespace gx {
namespace {

// Writes all of `line`; a short write is continued, an error gives false.
bool WriteAll(int fd, const std::string& line) {
  size_t done = 0;
  while (done < line.size()) {
    ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

int OpenForAppend(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0640);
}

class EventLogFile final : public IGXEventLog {
 public:
  EventLogFile(std::string path, int fd, bool toConsole, long minSeverity, unsigned long alwaysFacility)
      : m_path(std::move(path)),
        m_fd(fd),
        m_toConsole(toConsole || fd < 0),
        m_minSeverity(minSeverity),
        m_alwaysFacility(alwaysFacility) {}

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXEventLog, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  // Reopens the file so that a file moved away by log rotation is replaced.
  // The new file takes the old descriptor's number in one step (dup2): a
  // thread writing meanwhile appends to one file or the other, never to a
  // closed or reused descriptor.
  HRESULT Initialize() override {
    if (m_path.empty()) return GX_OK;
    int fd = OpenForAppend(m_path);
    if (fd < 0) return GXE_NOTAVAILABLE;
    std::lock_guard lock(m_reopenMutex);
    const int current = m_fd.load();
    if (current < 0) {
      m_fd.store(fd);
      return GX_OK;
    }
    const bool moved = ::dup2(fd, current) >= 0;
    ::close(fd);
    return moved ? GX_OK : GXE_NOTAVAILABLE;
  }

  HRESULT SetSchedule(unsigned long, unsigned long) override { return GX_OK; }

  HRESULT WriteLog(long severity, unsigned long flag, const char* text) override {
    return WriteRecord(0, severity, flag, text);
  }

  HRESULT WriteRecord(unsigned long id, long severity, unsigned long, const char* text) override {
    if (severity < m_minSeverity && (m_alwaysFacility == 0 || ((id >> 16) & 0xFF) != m_alwaysFacility))
      return GX_OK;  // below the level: not written
    try {
      Write(FormatLogRecordLine(std::chrono::system_clock::now(), id, severity, text));
      return GX_OK;
    } catch (const std::bad_alloc&) {
      return GXE_OUTOFMEMORY;
    }
  }

  // Waits until every record logged before the call is in the file.
  HRESULT Flush() override {
    {
      std::unique_lock lock(m_pendingMutex);
      m_written.wait(lock, [this] { return !m_writing; });
      if (!m_pending.empty() && m_fd.load() >= 0) Drain(lock);
    }
    const int fd = m_fd.load();
    if (fd >= 0 && ::fsync(fd) != 0 && errno != EINVAL) return GXE_NOTAVAILABLE;
    return GX_OK;
  }

 private:
  ~EventLogFile() {
    if (m_fd >= 0) ::close(m_fd);
  }

  void Write(const std::string& line) {
    if (m_toConsole) WriteAll(STDERR_FILENO, line);
    const int fd = m_fd.load(std::memory_order_acquire);
    if (fd < 0) return;
    std::unique_lock lock(m_pendingMutex);
    m_pending += line;
    if (m_writing) return;  // the writing thread takes this line with the rest
    Drain(lock);
  }

  // Writes what waits, round after round until nothing does: a line handed
  // over is in the file once its writer returns, whether more lines come or
  // not. Each round's lines arrived while the last one was written, so the
  // rounds end as soon as the others pause.
  void Drain(std::unique_lock<std::mutex>& lock) {
    m_writing = true;
    std::string batch;
    while (!m_pending.empty()) {
      batch.clear();
      batch.swap(m_pending);
      lock.unlock();
      Append(batch);
      lock.lock();
    }
    m_writing = false;
    m_written.notify_all();
  }

  // Called by the one writing thread. A failed append (a full disk) leaves
  // the lines on stderr; stderr is told once why, and the file, once it
  // takes records again, how many it missed.
  void Append(const std::string& batch) {
    const int fd = m_fd.load(std::memory_order_acquire);
    if (m_failing) {
      const std::string notice = FormatLogRecordLine(
          std::chrono::system_clock::now(), 0, GX_SEV_WARNING,
          (std::to_string(m_lost) + " records could not be written to this file; they went to standard error")
              .c_str());
      if (WriteAll(fd, notice)) {
        m_failing = false;
        m_lost = 0;
      }
    }
    if (!m_failing && WriteAll(fd, batch)) return;
    const int error = errno;
    if (!m_toConsole) WriteAll(STDERR_FILENO, batch);
    m_lost += static_cast<uint64_t>(std::count(batch.begin(), batch.end(), '\n'));
    if (!m_failing) {
      WriteAll(STDERR_FILENO, "event log: records cannot be written to " + m_path + " (" + std::strerror(error) +
                                  "); they go to standard error until the file takes them again\n");
    }
    m_failing = true;
  }

  GXBasic m_ref;
  std::mutex m_pendingMutex;
  std::condition_variable m_written;
  std::string m_pending;   // lines not yet handed to the file, under m_pendingMutex
  bool m_writing = false;  // a thread is writing them, under m_pendingMutex
  bool m_failing = false;  // the file refused the last append; by the writing thread
  uint64_t m_lost = 0;     // records that missed the file since it began to refuse
  std::mutex m_reopenMutex;  // one reopen at a time
  std::string m_path;
  std::atomic<int> m_fd;
  bool m_toConsole;
  const long m_minSeverity;
  const unsigned long m_alwaysFacility;
};

bool WantsConsole(GXEventLogOptions::Console c) {
  if (c == GXEventLogOptions::Console::Auto) return ::isatty(STDERR_FILENO) == 1;
  return c == GXEventLogOptions::Console::Always;
}

}  // namespace
}  // namespace gx

HRESULT GXCreateEventLog(const GXEventLogOptions& options, IGXEventLog** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  int fd = -1;
  if (!options.path.empty()) {
    fd = gx::OpenForAppend(options.path);
    if (fd < 0) return GXE_NOTAVAILABLE;
  }
  IGXEventLog* log = new (std::nothrow) gx::EventLogFile(options.path, fd, gx::WantsConsole(options.console),
                                                         options.minSeverity, options.alwaysFacility);
  if (!log) {
    if (fd >= 0) ::close(fd);
    return GXE_OUTOFMEMORY;
  }
  *out = log;
  return GX_OK;
}
