// The engine's event log: one line per record, appended to the log file and,
// when interactive, copied to stderr. A record is formatted by the thread
// that logs it, outside any lock, into a buffer of its own, and copied whole
// into the log's ring (log_ring.h). The thread that finds no write under way
// writes the complete lines in one append and goes on while more wait; the
// others return at once. Alone, a thread writes its record itself before it
// returns; many threads logging at once cost one atomic add and one copy
// each, and few writes.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <thread>

#include "gx/eventlog.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "log_record_line.h"
#include "log_ring.h"

namespace gx {
namespace {

// Writes all of `line`; a short write is continued, an error gives false.
// False when the file refused some of it; *written (when given) gets how
// much of it went in.
bool WriteAll(int fd, std::string_view line, size_t* written = nullptr) {
  size_t done = 0;
  bool ok = true;
  while (done < line.size()) {
    ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (written) *written = done;
  return ok;
}

int OpenForAppend(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0640);
}

// The ring's lanes (threads logging at once rarely share one), each lane's
// size, the longest line copied in (longer ones are kept aside) and the most
// written in one append.
constexpr size_t kMostLanes = 16, kLaneBytes = 64 * 1024, kDirectMax = 16 * 1024, kBatchBytes = 64 * 1024;

size_t Lanes() { return std::clamp<size_t>(std::thread::hardware_concurrency(), 1, kMostLanes); }

class EventLogFile final : public IGXEventLog, private LogRing::Output {
 public:
  EventLogFile(std::string path, int fd, bool toConsole, long minSeverity, unsigned long alwaysFacility)
      : m_path(std::move(path)),
        m_fd(fd),
        m_toConsole(toConsole || fd < 0),
        m_minSeverity(minSeverity),
        m_alwaysFacility(alwaysFacility) {
    if (!m_path.empty())
      m_ring = std::make_unique<LogRing>(static_cast<LogRing::Output&>(*this), Lanes(), kLaneBytes, kDirectMax,
                                         kBatchBytes);
  }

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

  bool WantsRecord(unsigned long id, long severity) override {
    return severity >= m_minSeverity || (m_alwaysFacility != 0 && ((id >> 16) & 0xFF) == m_alwaysFacility);
  }

  HRESULT WriteRecord(unsigned long id, long severity, unsigned long, const char* text) override {
    if (!WantsRecord(id, severity)) return GX_OK;  // below the level: not written
    // Each thread formats into a buffer of its own, kept between records
    // unless a long record made it large.
    thread_local std::string t_line;
    try {
      t_line.clear();
      AppendLogRecordLine(t_line, std::chrono::system_clock::now(), id, severity, text);
      Log(t_line);
    } catch (const std::bad_alloc&) {
      t_line = std::string();
      return GXE_OUTOFMEMORY;
    }
    if (t_line.capacity() > kDirectMax) t_line = std::string();
    return GX_OK;
  }

  // Waits until every record logged before the call is in the file.
  HRESULT Flush() override {
    if (m_ring) m_ring->Flush();
    const int fd = m_fd.load();
    if (fd >= 0 && ::fsync(fd) != 0 && errno != EINVAL) return GXE_NOTAVAILABLE;
    return GX_OK;
  }

 private:
  // The ring writes out what it holds before the file is closed.
  ~EventLogFile() {
    m_ring.reset();
    if (m_fd >= 0) ::close(m_fd);
  }

  void Log(std::string_view line) {
    if (m_toConsole) WriteAll(STDERR_FILENO, line);
    if (m_ring) m_ring->Put(line);
  }

  // Called by the ring's one writing thread. A failed append (a full disk)
  // leaves the lines on stderr; stderr is told once why, and the file, once
  // it takes records again, how many it missed.
  void Write(std::string_view batch) noexcept override {
    const int fd = m_fd.load(std::memory_order_acquire);
    if (m_failing) {
      try {
        // After a line the file took only part of, the notice begins a line
        // of its own.
        const std::string notice =
            (m_lineCut ? "\n" : "") +
            FormatLogRecordLine(
                std::chrono::system_clock::now(), GX_MSG_LOG_RECORDS_MISSED, GX_SEV_WARNING,
                (std::to_string(m_lost) + " records could not be written to this file; they went to standard error")
                    .c_str());
        size_t written = 0;
        if (WriteAll(fd, notice, &written)) {
          m_failing = false;
          m_lineCut = false;
          m_lost = 0;
        } else if (written > 0) {
          m_lineCut = notice[written - 1] != '\n';
        }
      } catch (const std::bad_alloc&) {
        // The notice waits for the next append.
      }
    }
    size_t written = 0;
    if (!m_failing && WriteAll(fd, batch, &written)) return;
    const int error = errno;
    if (!m_failing && written > 0) m_lineCut = batch[written - 1] != '\n';
    if (!m_toConsole) WriteAll(STDERR_FILENO, batch);
    m_lost += static_cast<uint64_t>(std::count(batch.begin(), batch.end(), '\n'));
    if (!m_failing) {
      const char* parts[] = {"event log: records cannot be written to ", m_path.c_str(), " (", std::strerror(error),
                             "); they go to standard error until the file takes them again\n"};
      for (const char* part : parts) WriteAll(STDERR_FILENO, part);
    }
    m_failing = true;
  }

  GXBasic m_ref;
  std::unique_ptr<LogRing> m_ring;  // the lines on their way to the file; none without a file
  bool m_failing = false;  // the file refused the last append; by the writing thread
  uint64_t m_lost = 0;     // records that missed the file since it began to refuse
  bool m_lineCut = false;  // the file's last line is a piece of one it refused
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
  // The log's ring is allocated by its constructor, which may throw.
  try {
    *out = new gx::EventLogFile(options.path, fd, gx::WantsConsole(options.console), options.minSeverity,
                                options.alwaysFacility);
    return GX_OK;
  } catch (const std::bad_alloc&) {
    if (fd >= 0) ::close(fd);
    return GXE_OUTOFMEMORY;
  }
}
