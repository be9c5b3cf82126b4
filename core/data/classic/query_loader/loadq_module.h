// GXLoadQueryModule: the query loader module (libqueryloader). It loads
// named queries and whole files from query files found along the locale
// directories and QUERY\PATH, keeps parsed files in a cache keyed by the
// file name and the thread's character set (refreshed when the file's size
// or modification time change), and makes data connection sets. Its last
// Uninit lets the context go and empties the cache; loads after it answer
// GXE_NOTAVAILABLE (as before the first Init).
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

#include "gx/holder.h"
#include "gx/log_args.h"
#include "gx/module_base.h"
#include "gx/queryloader.h"
#include "query_set.h"

inline constexpr GXModuleName kLoadQueryNames[] = {
    {GX_LOADQUERY_MODULE_NAME, &IID_IGXModuleLoadQuery},
    {GX_DATACONNSET_FACTORY_NAME, &IID_IGXDataConnSetFactory},
};
// Bounds of the search: the QUERY\PATH text, a found path.
inline constexpr size_t GX_LQ_QUERYPATH_MAX = 500;
inline constexpr GXSettingRow kLoadQuerySettings[] = {
    {.path = "QUERY",
     .name = "PATH",
     .type = GXSettingType::Text,
     .max = GX_LQ_QUERYPATH_MAX,
     .effect = GXSettingEffect::EachUse,
     .description = "directories query files are looked up in after the locale's, ';'-separated (an empty entry: "
                    "the file from the root; longer: not read)",
     .defaultText = ""},
};
inline constexpr GXModuleSurface kLoadQuerySurface{
    .ownIid = &IID_IGXModuleLoadQuery,
    .names = kLoadQueryNames,
    .msgDB = "gxloadq",
    .eventLog = true,
    .settings = kLoadQuerySettings,
};
inline constexpr size_t GX_LQ_FOUND_MAX = 255;
// The character set of query files when the server runs without language support.
inline constexpr const char* GX_LQ_NONLS_CHARSET = "ISO_8859-1;1987";
// Cache keys ("file;charset") are at most this long; longer ones are not cached.
inline constexpr size_t GX_LQ_CACHE_KEY_MAX = 299;

class GXLoadQueryModule final : public GXModuleBase<IGXModuleLoadQuery>, public IGXDataConnSetFactory {
 public:
  GXLoadQueryModule() : GXModuleBase(kLoadQuerySurface) {}

  HRESULT QueryInterface(const GUID& iid, void** out) override { return GXModuleBase::QueryInterface(iid, out); }
  unsigned long AddRef() override { return GXModuleBase::AddRef(); }
  unsigned long Release() override { return GXModuleBase::Release(); }

  HRESULT LoadHierQuery(const char* file, IGXDataConnSet* connections, unsigned long flags, IGXValList* values,
                        IGXHierQuery** out) override;
  HRESULT LoadQuery(const char* file, const char* queryName, unsigned long flags, IGXValList* values,
                    IGXQuery** out) override;
  HRESULT CreateDataConnSet(unsigned long flags, IGXDataConnSet** out) override;

  // The cached load: the parsed file for `file` in the thread's character
  // set, read again when it changed; `fileCharset` (may be empty) overrides
  // the character set the search finds. GXE_NOTAVAILABLE without a context.
  HRESULT LoadSet(const char* file, const std::string& fileCharset, GXPtr<GXQuerySet>* out);
  size_t CachedCount() const;
  unsigned long ParseCount() const { return m_parses; }

  template <class... Args>
  void Log(unsigned long id, const Args&... args) {
    GXLogMsg(EventLog().get(), MsgDB(), id, GX_SEV_ERROR, 1, args...);
  }
  // The operating system's text of an errno value.
  void LogOS(int error);

 private:
  struct Record {
    std::string path;
    unsigned long size, mtime;
    GXPtr<GXQuerySet> set;
  };

  ~GXLoadQueryModule() override;
  void Stop() override;
  void EmptyCache();
  IUnknown* Face(const GUID& iid) override;
  // The file's character set from the caller's values ("CHARSET"), or empty.
  std::string CharsetOf(IGXValList* values);
  GXPtr<GXQuerySet> CheckQueryCache(const std::string& key);

  mutable std::mutex m_cacheMutex;
  std::unordered_map<std::string, Record> m_cache;
  std::atomic<unsigned long> m_parses{0};
};
