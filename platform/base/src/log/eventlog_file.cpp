// The engine's event log: one line per record, appended to the log file and,
// when interactive, copied to stderr.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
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
  EventLogFile(std::string path, int fd, bool toConsole)
      : m_path(std::move(path)), m_fd(fd), m_toConsole(toConsole || m_fd < 0) {}

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXEventLog, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  // Reopens the file so that a file moved away by log rotation is replaced.
  HRESULT Initialize() override {
    if (m_path.empty()) return GX_OK;
    int fd = OpenForAppend(m_path);
    if (fd < 0) return GXE_NOTAVAILABLE;
    std::lock_guard lock(m_mutex);
    if (m_fd >= 0) ::close(m_fd);
    m_fd = fd;
    return GX_OK;
  }

  HRESULT SetSchedule(unsigned long, unsigned long) override { return GX_OK; }

  HRESULT WriteLog(long severity, unsigned long flag, const char* text) override {
    return WriteRecord(0, severity, flag, text);
  }

  HRESULT WriteRecord(unsigned long id, long severity, unsigned long, const char* text) override {
    try {
      Write(FormatLogRecordLine(std::chrono::system_clock::now(), id, severity, text));
      return GX_OK;
    } catch (const std::bad_alloc&) {
      return GXE_OUTOFMEMORY;
    }
  }

  HRESULT Flush() override {
    std::lock_guard lock(m_mutex);
    if (m_fd >= 0 && ::fsync(m_fd) != 0 && errno != EINVAL) return GXE_NOTAVAILABLE;
    return GX_OK;
  }

 private:
  ~EventLogFile() {
    if (m_fd >= 0) ::close(m_fd);
  }

  // Under the mutex so that a short write's remainder is not overtaken by
  // another thread's line.
  void Write(const std::string& line) {
    std::lock_guard lock(m_mutex);
    bool inFile = m_fd >= 0 && WriteAll(m_fd, line);
    if (m_toConsole || !inFile) WriteAll(STDERR_FILENO, line);
  }

  GXBasic m_ref;
  std::mutex m_mutex;
  std::string m_path;
  int m_fd;
  bool m_toConsole;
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
  IGXEventLog* log = new (std::nothrow) gx::EventLogFile(options.path, fd, gx::WantsConsole(options.console));
  if (!log) {
    if (fd >= 0) ::close(fd);
    return GXE_OUTOFMEMORY;
  }
  *out = log;
  return GX_OK;
}
