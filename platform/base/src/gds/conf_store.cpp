#include "conf_store.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "current_paths.h"

namespace gx::gds {
namespace {

constexpr size_t kProblemsShown = 20;

std::string Absolute(std::string path) {
  if (path.empty() || path.front() == '/') return path;
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return path;
  return std::string(cwd) + "/" + path;
}

std::string DefaultPath() {
  const char* env = std::getenv("GX_CONF");
  return Absolute(env && *env ? env : "gx.conf");
}

std::string DamageMessage(const std::string& path, const std::vector<ConfProblem>& problems) {
  std::string text;
  for (size_t i = 0; i < problems.size() && i < kProblemsShown; ++i) {
    if (i) text += '\n';
    text += path + ":" + std::to_string(problems[i].line) + ": " + problems[i].what;
  }
  if (problems.size() > kProblemsShown) {
    text += "\n(" + std::to_string(problems.size() - kProblemsShown) + " more bad lines)";
  }
  return text;
}

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

void ReportToStderr(HRESULT, const char* message) {
  std::fprintf(stderr, "configuration directory: %s\n", message);
}

}  // namespace

ConfStore& ConfStore::Instance() {
  static ConfStore* store = new ConfStore();  // never destroyed: used until the process ends
  return *store;
}

void ConfStore::SetPath(const char* path) {
  std::lock_guard check(m_checkMutex);
  std::lock_guard lock(m_mutex);
  m_checkedNs.store(INT64_MIN);
  m_path = path && *path ? Absolute(path) : std::string();
  m_loaded = false;
  m_tree = std::make_shared<const ConfTree>();
  Publish();
  m_fileStatus = m_lastStatus = GX_OK;
  m_lastMessage.clear();
  m_lastReadFailure.clear();
}

std::string ConfStore::Path() {
  std::lock_guard lock(m_mutex);
  return PathLocked();
}

std::string ConfStore::PathLocked() {
  if (m_path.empty()) m_path = DefaultPath();
  return m_path;
}

int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool ConfStore::CheckDue() const {
  const int64_t checked = m_checkedNs.load(std::memory_order_relaxed);
  return checked == INT64_MIN ||
         SteadyNs() - checked >= std::chrono::nanoseconds(kRecheckInterval).count();
}

// A check that is due is made by one reader; the others meanwhile read the
// tree they have instead of waiting for the file.
ConfSnapshot ConfStore::Snapshot() {
  Reports reports;
  if (CheckDue()) {
    std::unique_lock check(m_checkMutex, std::try_to_lock);
    if (check.owns_lock() && CheckDue()) Check(&reports);
  }
  // Each thread keeps the tree it saw last, held through a reference of its
  // own: a read then costs an atomic load and a reference count that no
  // other thread touches, instead of the store's mutex.
  struct ThreadCopy {
    const ConfStore* store = nullptr;
    uint64_t generation = 0;
    std::shared_ptr<const ConfTree> tree;
  };
  thread_local ThreadCopy copy;
  if (copy.store != this || copy.generation != m_published.load(std::memory_order_acquire)) {
    std::lock_guard lock(m_mutex);
    copy = ThreadCopy{this, m_generation, PrivateShare(m_tree)};
  }
  if (!reports.empty()) Report(reports);
  return ConfSnapshot{copy.tree, copy.generation};
}

uint64_t ConfStore::Generation() {
  if (CheckDue()) return Snapshot().generation;
  return m_published.load(std::memory_order_acquire);
}

void ConfStore::Touch() {
  std::lock_guard lock(m_mutex);
  Publish();
}

void ConfStore::Publish() {
  ++m_generation;
  m_published.store(m_generation, std::memory_order_release);
}

HRESULT ConfStore::Refresh() {
  Reports reports;
  HRESULT status;
  {
    std::lock_guard check(m_checkMutex);
    Check(&reports);
  }
  {
    std::lock_guard lock(m_mutex);
    status = m_fileStatus;
  }
  Report(reports);
  return status;
}

HRESULT ConfStore::LastError(std::string* message) {
  std::lock_guard lock(m_mutex);
  *message = m_lastMessage;
  return m_lastStatus;
}

// Called with m_checkMutex held, so the path cannot change meanwhile.
void ConfStore::Check(Reports* reports) {
  std::string path;
  bool loaded;
  FileIdentity loadedId;
  {
    std::lock_guard lock(m_mutex);
    path = PathLocked();
    loaded = m_loaded;
    loadedId = m_loadedId;
  }
  m_checkedNs.store(SteadyNs(), std::memory_order_relaxed);
  auto failed = [&](const std::string& error) {
    std::lock_guard lock(m_mutex);
    ReadFailedLocked(error, reports);
  };
  std::string error;
  FileIdentity id;
  if (!StatFile(path, &id, &error)) return failed(error);
  if (loaded && id == loadedId) return;
  FileContent content;
  if (!ReadFile(path, &content, &error)) return failed(error);
  ConfParse parse = ParseConfText(content.text);
  std::lock_guard lock(m_mutex);
  // A file emptied under a running process (an editor's truncation before it
  // writes, `cat >`) would take every setting away at once.
  if (m_loaded && IsBlank(content.text) && !m_tree->root.Children().empty())
    parse.problems.push_back({1, "the file is empty (a file meant to hold no settings needs a comment line)"});
  // A file cut down to what reads (only comments, or the first sections)
  // can lose this process's own keys: it is not taken either.
  if (m_loaded && parse.problems.empty()) {
    const EngineIdentity id = CurrentIdentity();
    for (const KeyPath& own : {InstancePath(id), EnginePath(id, id.engine)})
      if (m_tree->Find(own) && !parse.tree.Find(own)) {
        parse.problems.push_back({1, "the file no longer holds this process's key [" + JoinKeyPath(own) + "]"});
        break;
      }
  }
  InstallLocked(path, content.id, std::move(parse), reports);
}

// A file that is damaged once the process has a tree (an edit caught half
// written, a truncation, garbage) leaves the tree in use: every setting
// falling back to its default would stop the engine's service until the file
// is repaired. The damage is reported once for this version of the file; the
// first read of the process takes what parsed, so that its owner can refuse
// to start with the file and line in hand.
void ConfStore::InstallLocked(const std::string& path, const FileIdentity& id, ConfParse parse,
                              Reports* reports) {
  if (m_loaded && id == m_loadedId) return;
  const bool keepTree = m_loaded && !parse.problems.empty();
  m_loaded = true;
  m_loadedId = id;
  m_lastReadFailure.clear();
  if (!keepTree) {
    m_tree = std::make_shared<const ConfTree>(std::move(parse.tree));
    Publish();
  }
  if (parse.problems.empty()) {
    m_fileStatus = m_lastStatus = GX_OK;
    m_lastMessage.clear();
    return;
  }
  m_fileStatus = m_lastStatus = GXE_GDS_FILE;
  m_lastMessage = DamageMessage(path, parse.problems);
  if (keepTree) m_lastMessage += "\n(the settings read before stay in use)";
  reports->push_back(m_lastMessage);
}

// The tree read before stays in use: a file that cannot be read for a moment
// should not make every setting fall back to its default.
void ConfStore::ReadFailedLocked(const std::string& message, Reports* reports) {
  m_fileStatus = m_lastStatus = GXE_GDS_FILE;
  m_lastMessage = message;
  if (message != m_lastReadFailure) reports->push_back(message);
  m_lastReadFailure = message;
}

HRESULT ConfStore::WriteFailed(const std::string& message) {
  {
    std::lock_guard lock(m_mutex);
    m_lastStatus = GXE_GDS_FILE;
    m_lastMessage = message;
  }
  Report({message});
  return GXE_GDS_FILE;
}

// Under the lock file: the file as it is now. A damaged file is refused, so
// that a rewrite can never drop its bad lines.
HRESULT ConfStore::ReadForWrite(const std::string& path, const std::string& target,
                                FileContent* content, ConfParse* parse) {
  std::string error;
  if (!ReadFile(target, content, &error)) return WriteFailed(error);
  *parse = ParseConfText(content->text);
  if (parse->problems.empty()) return GX_OK;
  std::string damage = DamageMessage(path, parse->problems);
  Reports reports;
  {
    std::lock_guard lock(m_mutex);
    InstallLocked(path, content->id, std::move(*parse), &reports);
  }
  Report(reports);
  return WriteFailed("not written, the file has bad lines:\n" + damage);
}

void ConfStore::InstallWritten(const std::string& path, const FileIdentity& id, ConfTree tree) {
  std::lock_guard lock(m_mutex);
  if (PathLocked() != path) return;  // another file was chosen meanwhile
  if (!m_loaded || !(id == m_loadedId)) {
    m_loaded = id.exists;
    m_loadedId = id;
    m_tree = std::make_shared<const ConfTree>(std::move(tree));
    Publish();
  }
  m_fileStatus = m_lastStatus = GX_OK;
  m_lastMessage.clear();
  m_lastReadFailure.clear();
}

HRESULT ConfStore::Write(const ConfChange& change) {
  std::lock_guard writer(m_writeMutex);
  // No check may install what it read before this write once the write is in.
  std::lock_guard check(m_checkMutex);
  const std::string path = Path();
  const std::string target = ResolveWriteTarget(path);
  std::string error;
  FileLock fileLock;
  if (!fileLock.Acquire(target + ".lock", &error)) return WriteFailed(error);
  FileContent content;
  ConfParse parse;
  if (HRESULT r = ReadForWrite(path, target, &content, &parse)) return r;
  if (HRESULT r = change(parse.tree)) return r;

  std::string text = FormatConfText(parse.tree);
  FileIdentity id = content.id;
  if (!content.id.exists || text != content.text) {
    if (!ReplaceFile(target, text, &error)) return WriteFailed(error);
    if (!StatFile(path, &id, &error)) id = FileIdentity{};  // read again on the next access
  }
  InstallWritten(path, id, std::move(parse.tree));
  return GX_OK;
}

void ConfStore::Report(const Reports& reports) {
  GXGDSReporter reporter = m_reporter.load();
  for (const std::string& message : reports) {
    (reporter ? reporter : ReportToStderr)(GXE_GDS_FILE, message.c_str());
  }
}

}  // namespace gx::gds
