#include "deploy_execute.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "archive_directory.h"
#include "deploy_messages.h"
#include "file_ops.h"
#include "handler.h"
#include "path_guard.h"
#include "run_program.h"
#include "tas_rows.h"
#include "tas_state.h"

namespace gx::tas::deploy {
namespace {

// Manifests of one archive beyond this many are not run.
constexpr size_t kMaxManifests = 1000;

std::string Cut(std::string text) {
  if (text.size() > kLineMax) text.resize(kLineMax);
  return text;
}

template <class... Args>
std::string Msg(unsigned long id, const Args&... args) {
  return GXMsgText(g_tas.msgDB.get(), id, args...);
}

bool HasDotDot(const std::string& path) {
  size_t at = 0;
  while (at <= path.size()) {
    const size_t slash = path.find('/', at);
    const size_t end = slash == std::string::npos ? path.size() : slash;
    if (path.compare(at, end - at, "..") == 0 && end - at == 2) return true;
    if (slash == std::string::npos) break;
    at = slash + 1;
  }
  return false;
}

// `path` (relative: below `base`) resolved, when it stays inside `base`
// with its links followed and holds no "..".
bool Confined(const std::string& base, const std::string& path, std::string* resolved) {
  if (path.empty() || HasDotDot(path)) return false;
  const std::string root = ResolvePath(base);
  const std::string full = ResolvePath(path[0] == '/' ? path : base + "/" + path);
  if (root.empty() || full.empty() || !PathWithin(full, root)) return false;
  *resolved = full;
  return true;
}

// A directory of the process, or the archive's.
std::string BaseOf(const UserData* ud) {
  if (!ud->workDir.empty()) return ud->workDir;
  char cwd[4096];
  return ::getcwd(cwd, sizeof cwd) ? cwd : "/";
}

void Append(UserData* ud, const std::string& line) {
  if (ud->reply) ud->reply->AppendString(line);
}

// FileType, RelativeSource and RelativeDest of a block (backslashes in the
// paths made "/"); a missing one ends with its fatal error.
bool Directives(const FileDirectiveMap& block, UserData* ud, char* type, char* source, char* dest) {
  if (block.GetElementDef("FileType", type) != GX_OK) {
    FatalError(MSG_DEPLOY_NO_FILETYPE, ud);
    return false;
  }
  if (block.GetElementDef("RelativeSource", source) != GX_OK) {
    FatalError(MSG_DEPLOY_NO_SOURCE, ud);
    return false;
  }
  if (block.GetElementDef("RelativeDest", dest) != GX_OK) {
    FatalError(MSG_DEPLOY_NO_DEST, ud);
    return false;
  }
  for (char* p : {source, dest})
    for (; *p; ++p)
      if (*p == '\\') *p = '/';
  return true;
}

bool IsManifest(const std::string& line) {
  if (line.size() <= 4) return false;
  std::string tail = line.substr(line.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".dxm";
}

}  // namespace

void stripTrailingBlanks(std::string* text) {
  const size_t end = text->find_last_not_of(" \t\f\b\v\r\n");
  text->resize(end == std::string::npos ? 0 : end + 1);
}

std::string ArchiveWorkDir(const std::string& archive) {
  std::string root;
  GXPtr<IGXGDSKey> key;
  if (GXGDSOpenKey(kDeployWorkDirRow.path, key.put()) != GX_OK || !key ||
      GXGDSGetKeyValueText(key.get(), kDeployWorkDirRow.name, &root) != GX_OK || root.empty()) {
    std::lock_guard<std::mutex> hold(g_tas.settingsLock);
    root = g_tas.settings.basePath + "/deploy/work";
  }
  std::string name = archive.substr(archive.find_last_of('/') + 1);
  if (name.empty() || name == "." || name == "..") name = "archive";
  return root + "/" + name;
}

void GXDMLMakePath(const std::string& path) {
  std::string error;
  if (!MakeFileDirectories(path, &error)) {
    stripTrailingBlanks(&error);
    TasLog(MSG_DEPLOY_MKDIR_FAILED, GX_SEV_INFO, error);
  }
}

int GXDMLCopyFile(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return -1;
  const int out = OpenGuarded(to, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (out < 0) {
    const int error = errno;
    ::close(in);
    errno = error;
    return -1;
  }
  int result = 0;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      result = -1;
      break;
    }
    if (got == 0) break;
    if (::write(out, buffer, static_cast<size_t>(got)) != got) {
      result = -1;
      break;
    }
  }
  struct stat st {};
  if (result == 0 && (::fstat(in, &st) != 0 || ::fchmod(out, st.st_mode & 0777) != 0)) result = -1;
  const int error = errno;
  ::close(in);
  ::close(out);
  errno = error;
  return result;
}

HRESULT GXDMLInstallFile(const FileDirectiveMap& block, const std::string&, UserData* ud) {
  char type[kFieldBytes], source[kFieldBytes], dest[kFieldBytes];
  if (!Directives(block, ud, type, source, dest)) return GXE_DEPLOY_FAILED;
  const std::string base = BaseOf(ud);
  std::string from, to = dest[0] == '/' ? std::string(dest) : base + "/" + dest, resolved;
  // The source stays inside the archive's directory; the destination
  // passes the server's path guard. A refused path copies and removes
  // nothing.
  if (!Confined(base, source, &from) || ServerPathGuard().Refused(to, &resolved)) {
    TasLog(MSG_DEPLOY_PATH_REFUSED, GX_SEV_INFO);
    Append(ud, "50 " + Msg(MSG_DEPLOY_PATH_REFUSED_LINE, Cut(std::string(source) + " -> " + dest)));
    return GXE_DEPLOY_FAILED;
  }
  GXDMLMakePath(resolved);
  struct stat a {}, b {};
  if (::stat(from.c_str(), &a) == 0 && ::stat(resolved.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino) {
    Append(ud, "10 " + std::string(source) + " -> " + dest);  // the same file: nothing to copy or remove
    return GX_OK;
  }
  if (GXDMLCopyFile(from, resolved) != 0) {
    const int error = errno;
    TasLog(MSG_DEPLOY_COPY_FAILED, GX_SEV_INFO, source, dest);
    Append(ud, "errno = " + std::to_string(error) + " (" + say_mkdir_errmsg(error) + "), GXDMLCopyFile(" + source +
                   ", " + dest + ")");
    return GXE_DEPLOY_FAILED;
  }
  if (::unlink(from.c_str()) != 0) TasLog(MSG_DEPLOY_COPY_FAILED, GX_SEV_INFO, source, dest);
  Append(ud, "10 " + std::string(source) + " -> " + dest);
  return GX_OK;
}

HRESULT GXDMLProcessFile(Handler* handler, const FileDirectiveMap& block, const std::string& action, UserData* ud) {
  char type[kFieldBytes], source[kFieldBytes], dest[kFieldBytes], argument[kFieldBytes] = "";
  if (!Directives(block, ud, type, source, dest)) return GXE_DEPLOY_FAILED;
  Append(ud, "10 MetaData Phase: request(" + action + ") kind(" + type + ") file(" + dest + ")");
  block.GetElementDef("Argument", argument);
  if (!handler || handler->ProcessFile(action.c_str(), type, dest, argument, ud->workDir) == GX_OK) return GX_OK;
  TasLog(MSG_DEPLOY_HANDLER_FAILED_LOG, GX_SEV_INFO, action, type,
         argument[0] ? std::string(dest) + " " + argument : std::string(dest));
  FatalError(MSG_DEPLOY_HANDLER_FAILED, ud);
  return GXE_DEPLOY_FAILED;
}

HRESULT GXDMLProcessManifest(Handler* handler, const JarManifestMap& manifest, const std::string& action, UserData* ud) {
  for (const auto& [number, block] : manifest.Blocks())
    if (GXDMLInstallFile(*block, action, ud) != GX_OK) return GXE_DEPLOY_FAILED;
  for (const auto& [number, block] : manifest.Blocks())
    if (GXDMLProcessFile(handler, *block, action, ud) != GX_OK) return GXE_DEPLOY_FAILED;
  return GX_OK;
}

HRESULT GXDMLParse(Handler* handler, GXDMLFlexLexer* lexer, const std::string& action, UserData* ud) {
  JarManifestMap manifest;
  if (GXDMLParseBlocks(lexer, &manifest, ud) != GX_OK) return GXE_DEPLOY_FAILED;
  return GXDMLProcessManifest(handler, manifest, action, ud);
}

HRESULT GXDMLExecuteBuffer(Handler* handler, const std::string& action, const std::string& text,
                           const std::string& workDir, DeployOutput* output) {
  std::istringstream in(text);
  GXDMLFlexLexer lexer(&in);
  UserData ud("text-buffer", output, handler);
  ud.workDir = workDir;
  return GXDMLParse(handler, &lexer, action, &ud);
}

HRESULT GXDMLExecuteFile(Handler* handler, const std::string& action, const std::string& path, const std::string& workDir,
                         DeployOutput* output) {
  UserData ud(path.c_str(), output, handler);
  ud.workDir = workDir;
  std::string resolved, text;
  if (!Confined(workDir, path, &resolved)) {
    TasLog(MSG_DEPLOY_PATH_REFUSED, GX_SEV_INFO);
    Append(&ud, "50 " + Msg(MSG_DEPLOY_PATH_REFUSED_LINE, Cut(path)));
    return GXE_DEPLOY_FAILED;
  }
  // A file that cannot be opened reads as an empty manifest.
  if (const int fd = ::open(resolved.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC); fd >= 0) {
    char buffer[65536];
    ssize_t got = 0;
    while (text.size() <= kMaxManifestBytes && ((got = ::read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)))
      if (got > 0) text.append(buffer, static_cast<size_t>(got));
    ::close(fd);
  }
  if (text.size() > kMaxManifestBytes) {
    TasLog(MSG_DEPLOY_MANIFEST_TOO_LARGE, GX_SEV_INFO, Cut(path));
    Append(&ud, "50 " + Msg(MSG_DEPLOY_MANIFEST_TOO_LARGE, Cut(path)));
    return GXE_DEPLOY_FAILED;
  }
  std::istringstream in(text);
  GXDMLFlexLexer lexer(&in);
  return GXDMLParse(handler, &lexer, action, &ud);
}

namespace {

// Whether the archive's directory allows it to be extracted: readable,
// confined, and within the entry count, size and compression ratio set.
bool ArchiveFits(const std::string& archive, std::string* reason) {
  ArchiveTotals totals;
  if (!ReadArchiveFileDirectory(archive, ReadSetting(g_tas.settings.deployMaxEntries), &totals, reason)) return false;
  const uint64_t maxBytes = uint64_t{ReadSetting(g_tas.settings.deployMaxMegabytes)} << 20;
  if (totals.expanded > maxBytes) {
    *reason = "it expands to " + std::to_string(totals.expanded) + " bytes, more than the " +
              std::to_string(maxBytes) + " allowed";
    return false;
  }
  // A small archive may compress well; past 1 MiB the ratio is bounded.
  const uint64_t ratio = ReadSetting(g_tas.settings.deployMaxRatio);
  if (totals.expanded > (uint64_t{1} << 20) && totals.expanded / std::max<uint64_t>(totals.compressed, 1) > ratio) {
    *reason = "its entries expand more than " + std::to_string(ratio) + " times";
    return false;
  }
  return WithinWriteQuota(totals.expanded, reason);
}

// The bytes of the regular files below `dir`.
uint64_t BytesBelow(const std::string& dir) {
  uint64_t bytes = 0;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    if (it->is_regular_file(error) && !it->is_symlink(error)) bytes += it->file_size(error);
  return bytes;
}

// Whatever ends the action, its work directory goes with it.
struct WorkDirGone {
  std::string dir;
  ~WorkDirGone() {
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
  }
};

}  // namespace

HRESULT GXDMLProcessAction(const std::string& archive, const std::string& action, DeployOutput* output) {
  // The archive passes the path guard; it is extracted and listed in a
  // directory of its own, emptied first.
  std::string path = archive, resolved;
  if (path.empty() || ServerPathGuard().Refused(path, &resolved)) {
    TasLog(MSG_DEPLOY_PATH_REFUSED, GX_SEV_INFO);
    output->AppendString("50 " + Msg(MSG_DEPLOY_PATH_REFUSED_LINE, Cut(archive)));
    return GXE_DEPLOY_FAILED;
  }
  if (std::string reason; !ArchiveFits(resolved, &reason)) {
    TasLog(MSG_DEPLOY_ARCHIVE_REFUSED, GX_SEV_WARNING, Cut(archive), reason);
    output->AppendString("50 " + Msg(MSG_DEPLOY_ARCHIVE_REFUSED, Cut(archive), reason));
    return GXE_DEPLOY_FAILED;
  }
  const std::string dir = ArchiveWorkDir(resolved);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  std::filesystem::create_directories(std::filesystem::path(dir).parent_path(), ignored);
  if (::mkdir(dir.c_str(), 0700) != 0) {
    const int error = errno;
    TasLog(MSG_DEPLOY_MKDIR_FAILED, GX_SEV_INFO, dir + " errno=" + std::to_string(error) + " " + say_mkdir_errmsg(error));
    output->AppendString("50 " + Msg(MSG_DEPLOY_NO_WORK_DIR, Cut(dir)));
    return GXE_DEPLOY_FAILED;
  }
  auto progress = [&](std::string_view line) {
    std::string text(line);
    stripTrailingBlanks(&text);
    output->AppendString("10 " + text);
  };
  WorkDirGone gone{dir};
  int status = 0;
  if (RunProgramLines({"jar", "xvf", resolved}, dir, kLineMax, progress, &status) != 0 || status != 0)
    return GXE_DEPLOY_FAILED;
  // An archive whose directory understates its entries is caught here.
  if (BytesBelow(dir) > (uint64_t{ReadSetting(g_tas.settings.deployMaxMegabytes)} << 20)) {
    const std::string reason = "its entries expand beyond what its directory states";
    TasLog(MSG_DEPLOY_ARCHIVE_REFUSED, GX_SEV_WARNING, Cut(archive), reason);
    output->AppendString("50 " + Msg(MSG_DEPLOY_ARCHIVE_REFUSED, Cut(archive), reason));
    return GXE_DEPLOY_FAILED;
  }
  std::vector<std::string> manifests;
  auto listed = [&](std::string_view line) {
    std::string text(line);
    stripTrailingBlanks(&text);
    if (IsManifest(text) && manifests.size() < kMaxManifests) manifests.push_back(text);
  };
  if (RunProgramLines({"jar", "tf", resolved}, dir, kLineMax, listed, &status) != 0 || status != 0)
    return GXE_DEPLOY_FAILED;
  HRESULT result = GX_OK;
  for (const std::string& manifest : manifests)
    if ((result = GXDMLExecuteFile(fileHandler.get(), action, manifest, dir, output)) != GX_OK) break;
  return result;
}

}  // namespace gx::tas::deploy
