#include "template_search_memo.h"

#include <new>

#include "gx/fileinfo.h"

GXTemplateSearchMemo::GXTemplateSearchMemo() { mutex_init(&m_mutex); }

GXTemplateSearchMemo::~GXTemplateSearchMemo() { mutex_destroy(&m_mutex); }

std::string GXTemplateSearchMemo::Key(const std::string& name, IGXNLSEnvironment* environment, bool wantCharset) {
  char locale[GX_SEARCH_LOCALE_MAX + 1] = {};
  char charset[GX_SEARCH_CHARSET_MAX + 1] = {};
  if (environment) {
    if (environment->GetLocaleName(locale, sizeof locale) != GX_OK) locale[0] = '\0';
    if (environment->GetCharset(charset, sizeof charset) != GX_OK) charset[0] = '\0';
  }
  std::string key;
  key.reserve(name.size() + 8 + sizeof locale + sizeof charset);
  // A NUL cannot be part of a name that reaches the search (it ends the C
  // string every candidate is made into), so it separates the parts.
  key.append(name).push_back('\0');
  key.push_back(environment ? 'e' : '-');
  key.push_back(wantCharset ? 'c' : '-');
  key.append(locale).push_back('\0');
  key.append(charset);
  return key;
}

bool GXTemplateSearchMemo::Find(const std::string& key, const GXFileSearch* search,
                                std::chrono::steady_clock::time_point now, GXTemplateFile* out) const {
  {
    GXMutexGuard lock(m_mutex);
    auto it = m_found.find(key);
    if (it == m_found.end() || it->second.search != search ||
        now - it->second.searched >= std::chrono::milliseconds(kRecheckMs))
      return false;
    *out = it->second.file;
  }
  // The file as it is now, by the rule of the search (a size and a time).
  unsigned long size = 0, mtime = 0;
  if (!GXGetFileInfo(out->realPath.c_str(), &size, &mtime) || size == 0 || mtime == 0) return false;
  out->size = size;
  out->mtime = mtime;
  return true;
}

void GXTemplateSearchMemo::Keep(const std::string& key, const GXFileSearch* search,
                                std::chrono::steady_clock::time_point now, const GXTemplateFile& file) {
  try {
    GXMutexGuard lock(m_mutex);
    if (m_found.size() >= kMostNames && m_found.find(key) == m_found.end()) m_found.clear();
    m_found.insert_or_assign(key, Found{search, now, file});
  } catch (const std::bad_alloc&) {
    // Not kept: the next run searches again.
  }
}

void GXTemplateSearchMemo::Clear() {
  GXMutexGuard lock(m_mutex);
  m_found.clear();
}
