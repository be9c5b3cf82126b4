// GXTemplateModule: Load through the cache, buffer templates, empty
// templates, and the loads of include tags.
#include <new>

#include "template_messages.h"
#include "template_module.h"

namespace {

constexpr size_t kEnvironmentCharsetMax = 199;

// "%s;%s" of the real path and the engine's character set, or the path alone.
std::string CacheKey(const std::string& realPath, IGXNLSEnvironment* environment) {
  if (!environment) return realPath;
  char charset[kEnvironmentCharsetMax + 1] = {};
  if (environment->GetCharset(charset, sizeof charset) != GX_OK) charset[0] = '\0';
  return realPath + ';' + charset;
}

// The character set a file read in `charset` is converted from: none when
// it is the environment's own (the rule GXTemplate::Convert applies).
std::string ConvertedCharset(const std::string& charset, IGXNLSEnvironment* environment) {
  if (charset.empty() || !environment) return std::string();
  char own[kEnvironmentCharsetMax + 1] = {};
  if (environment->GetCharset(own, sizeof own) != GX_OK) return charset;
  return charset == own ? std::string() : charset;
}

}  // namespace

HRESULT GXTemplateModule::Load(const char* path, const char* charset, IGXTemplate** out) {
  return LoadFile(path, charset, false, out);
}

HRESULT GXTemplateModule::LoadIncluded(const char* path, const char* charset, bool fromData,
                                       IGXTemplate** out) {
  if (fromData && !GXIsNameBelowPath(path ? path : "")) {
    if (out) *out = nullptr;
    LogTemplateMessage(GXMSG_TMPL_PATHREFUSED, path);
    return GXE_TMPL_PATHREFUSED;
  }
  return LoadFile(path, charset, fromData, out);
}

HRESULT GXTemplateModule::LoadFile(const char* path, const char* charset, bool confined, IGXTemplate** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!path || !*path) {
    LogTemplateMessage(GXMSG_TMPL_NOPATH, nullptr);
    return GXE_POINTER;
  }
  GXPtr<IGXNLSEnvironment> environment = GXPtr<IGXNLSEnvironment>::Adopt(GXGetThreadNLSEnvironment());
  const bool wantCharset = !charset || !*charset;
  GXTemplateFile file;
  const std::shared_ptr<const GXFileSearch> search = Search(confined);
  // Names from template data are searched whole every run (their links
  // resolved again); others through the memo of recent searches.
  const auto now = std::chrono::steady_clock::now();
  const std::string searchKey =
      confined ? std::string() : GXTemplateSearchMemo::Key(path, environment.get(), wantCharset);
  if (confined || !m_searched.Find(searchKey, search.get(), now, &file)) {
    if (!GXFindTemplateFile(path, *search, environment.get(), wantCharset, &file)) {
      LogTemplateMessage(GXMSG_TMPL_NOTFOUND, path);
      return GXE_TMPL_NOTFOUND;
    }
    if (!confined) m_searched.Keep(searchKey, search.get(), now, file);
  }
  if (!wantCharset) file.charset = charset;
  const std::string key = CacheKey(file.realPath, environment.get());
  if (GXPtr<GXTemplate> cached = m_cache.Find(key)) {
    // A template converted from another character set than the one asked
    // for now is not this request's text: read the file again.
    // The file was looked at by the search just now: its size and time tell
    // whether it changed since it was read.
    if (cached->Path() == file.realPath && cached->IsFileAsRead(file.size, file.mtime) &&
        cached->Charset() == ConvertedCharset(file.charset, environment.get())) {
      *out = cached.detach();
      return GX_OK;
    }
    LogTemplateMessage(GXMSG_TMPL_RELOAD, nullptr);
  }
  return ReadIntoCache(key, file, environment.get(), out);
}

HRESULT GXTemplateModule::ReadIntoCache(const std::string& key, const GXTemplateFile& file,
                                        IGXNLSEnvironment* environment, IGXTemplate** out) {
  GXTemplate* made = new (std::nothrow) GXTemplate(this);
  if (!made) {
    LogTemplateMessage(GXMSG_TMPL_NOMEMORY, nullptr);
    return GXE_OUTOFMEMORY;
  }
  GXPtr<GXTemplate> tmpl = GXPtr<GXTemplate>::Adopt(made);
  if (HRESULT hr = tmpl->Load(file.realPath.c_str(), file.charset.c_str(), environment); hr != GX_OK) return hr;
  if (!m_cache.Insert(key, tmpl.get())) {
    LogTemplateMessage(GXMSG_TMPL_NOENTRY, nullptr);
    return GXE_OUTOFMEMORY;
  }
  ++m_loadCount;
  *out = tmpl.detach();
  return GX_OK;
}

HRESULT GXTemplateModule::LoadFromBuffer(unsigned long flags, unsigned char* buffer, unsigned long length,
                                         IGXTemplate** out) {
  if (!out) {
    delete[] buffer;  // the buffer is handed over whatever the result
    return GXE_POINTER;
  }
  *out = nullptr;
  GXTemplate* made = new (std::nothrow) GXTemplate(this);
  if (!made) {
    delete[] buffer;
    LogTemplateMessage(GXMSG_TMPL_NOMEMORY, nullptr);
    return GXE_OUTOFMEMORY;
  }
  GXPtr<GXTemplate> tmpl = GXPtr<GXTemplate>::Adopt(made);
  if (HRESULT hr = tmpl->LoadFromBuffer(flags, buffer, length); hr != GX_OK) return hr;
  *out = tmpl.detach();
  return GX_OK;
}

HRESULT GXTemplateModule::CreateTemplate(unsigned long, IGXTemplate** out) {
  if (!out) return GXE_POINTER;
  *out = new (std::nothrow) GXTemplate(this);
  return GX_OK;
}
