// The process's configuration directory: which file, the tree last read from
// it, the check for changes (at most once per kRecheckInterval, or when asked
// for), and locked writes.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "conf_file.h"
#include "conf_text.h"
#include "gx/gds.h"

namespace gx::gds {

// An immutable view: readers walk it without any lock. The generation changes
// whenever the content changes, so caches built from a view know when to
// rebuild.
struct ConfSnapshot {
  std::shared_ptr<const ConfTree> tree;
  uint64_t generation = 0;
};

// A reference to `shared` that counts in a block of its own: a thread keeps
// one of these, and the copies it hands out never touch a reference count
// that other threads are changing.
template <class T>
std::shared_ptr<const T> PrivateShare(std::shared_ptr<const T> shared) {
  auto holder = std::make_shared<const std::shared_ptr<const T>>(std::move(shared));
  return std::shared_ptr<const T>(holder, holder->get());
}

// One change, applied to the file's current content under the lock file. A
// nonzero result cancels the write and is returned.
using ConfChange = std::function<HRESULT(ConfTree&)>;

class ConfStore {
 public:
  // How long a read trusts the tree without looking at the file: a change by
  // another process shows within this time; this process's own writes and
  // Refresh show at once.
  static constexpr std::chrono::milliseconds kRecheckInterval{1000};

  static ConfStore& Instance();

  void SetPath(const char* path);
  std::string Path();

  ConfSnapshot Snapshot();
  // The generation Snapshot would give now, without a copy of the tree.
  uint64_t Generation();
  // The settings in use mean something else now (the engine identity
  // changed): a new generation for the same tree.
  void Touch();
  HRESULT Write(const ConfChange& change);

  // State of the file as last read: 0 or GXE_GDS_FILE.
  HRESULT Refresh();
  HRESULT LastError(std::string* message);
  void SetReporter(GXGDSReporter reporter) { m_reporter.store(reporter); }

 private:
  using Reports = std::vector<std::string>;

  std::string PathLocked();
  // Looks at the file and installs a changed one. The file is read and
  // parsed without m_mutex held: readers go on with the tree they have.
  void Check(Reports* reports);
  bool CheckDue() const;
  void InstallLocked(const std::string& path, const FileIdentity& id, ConfParse parse,
                     Reports* reports);
  void ReadFailedLocked(const std::string& message, Reports* reports);
  HRESULT ReadForWrite(const std::string& path, const std::string& target, FileContent* content,
                       ConfParse* parse);
  void InstallWritten(const std::string& path, const FileIdentity& id, ConfTree tree);
  HRESULT WriteFailed(const std::string& message);
  void Report(const Reports& reports);
  // A new tree is in m_tree (m_mutex held): readers take it at their next read.
  void Publish();

  std::mutex m_writeMutex;  // one writer of this process at a time; taken before m_mutex
  std::mutex m_checkMutex;  // one check or write of the file at a time; taken before m_mutex
  std::atomic<int64_t> m_checkedNs{INT64_MIN};  // steady time of the last check; reset to look again
  std::mutex m_mutex;       // the fields below
  std::string m_path;       // empty until chosen
  bool m_loaded = false;
  FileIdentity m_loadedId;
  std::shared_ptr<const ConfTree> m_tree = std::make_shared<const ConfTree>();
  uint64_t m_generation = 1;
  std::atomic<uint64_t> m_published{1};  // m_generation, for readers without m_mutex
  HRESULT m_fileStatus = GX_OK;
  HRESULT m_lastStatus = GX_OK;
  std::string m_lastMessage;
  std::string m_lastReadFailure;  // reported once until the file reads again
  std::atomic<GXGDSReporter> m_reporter{nullptr};
};

}  // namespace gx::gds
