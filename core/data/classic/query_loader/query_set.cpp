/*
 * Loads a query file into m_sections and builds queries from them. LoadQuery reads and converts
 * the bytes through ReadFile, then LoadText strips the comments and parses the rest. The two build
 * methods only read m_sections, so loading has to be finished before a set is shared. Parameter
 * values are applied to a fresh statement in each build and never stay in the set.
 */
#include "query_set.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "gx/context_functions.h"
#include "gx/fileinfo.h"
#include "gx/value.h"
#include "loadq_module.h"
#include "query_params.h"

namespace {

// The logged rest of the text is cut: a malformed file must not fill the log.
constexpr size_t kLoggedTextMax = 256;

}  // namespace

GXQuerySet::GXQuerySet(GXLoadQueryModule* module) : m_module(GXPtr<GXLoadQueryModule>::Share(module)) {}

unsigned long GXQuerySet::Release() {
  // The count is kept in a local because m_ref is gone after the delete.
  const unsigned long count = m_ref.DecrRefCount();
  if (count == 0) delete this;
  return count;
}

HRESULT GXQuerySet::ReadFile(const char* path, const char* fileCharset, IGXNLSEnvironment* environment,
                             std::string& text) const {
  unsigned long size = 0, mtime = 0;
  if (!GXGetFileInfo(path, &size, &mtime)) {
    m_module->LogOS(errno);
    m_module->Log(GXM_LQ_NOINFO, path);
    return GXE_VAL_INVALID;
  }
  auto unreadable = [&](int error) {
    m_module->LogOS(error);
    m_module->Log(GXM_LQ_UNREADABLE, path);
    return GXE_VAL_INVALID;
  };
  // Checked before the open, so the size also bounds the buffer allocated below. An empty file has
  // no system error to report and passes 0.
  if (size == 0 || size > GX_LQ_FILE_MAX) return unreadable(size == 0 ? 0 : EFBIG);
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return unreadable(errno);
  text.assign(size, '\0');
  size_t got = 0;
  // A read may return fewer bytes than asked for, so the loop goes on until the size taken earlier
  // is reached. A file that shrank meanwhile ends the loop early, and the text is cut to what
  // arrived.
  while (got < size) {
    const ssize_t n = ::read(fd, text.data() + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  // Saved before the close, which may change errno.
  const int error = errno;
  ::close(fd);
  if (got == 0) return unreadable(error);
  text.resize(got);

  // Conversion needs a named file character set that differs from the environment's own; otherwise
  // the bytes stay as read.
  if (!fileCharset || !*fileCharset || !environment) return GX_OK;
  char own[GX_CHARSET_NAME_MAX + 1] = {};
  if (environment->GetCharset(own, sizeof own) != GX_OK || std::string_view(own) == fileCharset) return GX_OK;
  GXPtr<IGXNLSConversionContext> conversion;
  if (environment->GetConversionContext(conversion.put()) != GX_OK || !conversion) return GX_OK;
  const size_t capacity = (text.size() + 16) * 2;
  std::unique_ptr<char[]> converted(new (std::nothrow) char[capacity]);
  if (!converted) return GXE_OUTOFMEMORY;
  // When the conversion does not succeed, the text keeps the bytes as read. The converted buffer
  // is taken as a C string, up to its first NUL.
  if (GXConvertByteBuffer(conversion.get(), text.data(), text.size(), fileCharset, converted.get(), capacity, own) ==
      GX_OK)
    text.assign(converted.get());
  return GX_OK;
}

HRESULT GXQuerySet::LoadQuery(const char* path, const char* fileCharset, IGXNLSEnvironment* environment) {
  if (!path || !fileCharset) return GXE_POINTER;
  std::string text;
  HRESULT hr = ReadFile(path, fileCharset, environment, text);
  return hr == GX_OK ? LoadText(text) : hr;
}

HRESULT GXQuerySet::LoadText(std::string_view raw) {
  const std::string text = GXStripQueryText(raw);
  // Sections read before a failure stay in m_sections, so only the result tells a caller that the
  // set is incomplete. The error's offset counts in the stripped text, which is why the log
  // excerpt is cut from `text` and not from `raw`.
  GXQueryReadError error = GXReadQuerySections(text, m_sections);
  if (error.result != GX_OK)
    m_module->Log(error.message, std::string(text.substr(error.offset, kLoggedTextMax)));
  return error.result;
}

HRESULT GXQuerySet::SetupQuery(IGXQuery* query, const std::string& sql, IGXValList* values) {
  std::string statement;
  HRESULT hr = GXReplaceQueryParams(sql, values, statement);
  return hr == GX_OK ? query->SetSQL(statement.c_str()) : hr;
}

HRESULT GXQuerySet::BuildQuery(IGXContext* context, const char* name, unsigned long, IGXValList* values,
                               IGXQuery** out) const {
  if (!context || !name || !out) return GXE_POINTER;
  *out = nullptr;
  const GXQueryInfo* section = nullptr;
  // Names are compared with case, and of two sections with the same name the first in the file
  // wins.
  for (const GXQueryInfo& s : m_sections)
    if (s.name == name) {
      section = &s;
      break;
    }
  if (!section) return GXE_NOTAVAILABLE;
  GXPtr<IGXQuery> query;
  if (HRESULT hr = GXContextCreateQuery(context, query.put()); hr != GX_OK) return hr;
  if (!query) return GXE_NOTAVAILABLE;
  if (HRESULT hr = SetupQuery(query.get(), section->sql, values); hr != GX_OK) return hr;
  *out = query.detach();
  return GX_OK;
}

HRESULT GXQuerySet::BuildHierQuery(IGXContext* context, IGXDataConnSet* connections, unsigned long,
                                   IGXValList* values, IGXHierQuery** out) const {
  if (!context || !connections || !out) return GXE_POINTER;
  *out = nullptr;
  GXPtr<IGXHierQuery> hq;
  if (HRESULT hr = GXContextCreateHierQuery(context, hq.put()); hr != GX_OK) return hr;
  for (const GXQueryInfo& section : m_sections) {
    GXPtr<IGXDataConn> conn;
    // A section without a connection is left out, not an error: the connection set decides which
    // sections take part. GetConn may report success with a null connection, so both are tested.
    if (connections->GetConn(section.name.c_str(), conn.put()) != GX_OK || !conn) continue;
    if (section.name.empty()) return GXE_NOTAVAILABLE;
    GXPtr<IGXQuery> query;
    if (HRESULT hr = GXContextCreateQuery(context, query.put()); hr != GX_OK) return hr;
    if (!query) return GXE_NOTAVAILABLE;
    if (HRESULT hr = SetupQuery(query.get(), section.sql, values); hr != GX_OK) return hr;
    HRESULT hr = hq->AddQuery(query.get(), conn.get(), section.name.c_str(), section.parent.c_str(),
                              section.where.c_str());
    // Leaving early releases the half-built query through its GXPtr, and the caller's pointer
    // stays null.
    if (hr != GX_OK) return hr;
  }
  *out = hq.detach();
  return GX_OK;
}
