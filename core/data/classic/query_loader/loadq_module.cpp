/*
 * Turns a query file name into query objects in two steps: LoadSet takes the parsed file from the
 * cache or finds and parses it, then the resulting set builds a single or a hierarchical query.
 * The cache mutex covers only access to the map; file checks, searching and parsing run outside
 * it, so several threads may parse the same file at once. Loads need the module's context, which
 * they test at the start and again before caching, because a stop may come in between.
 */
#include "loadq_module.h"

#include <new>

#include "data_conn_set.h"
#include "gx/fileinfo.h"
#include "gx/gds.h"
#include "gx/value.h"
#include "gx/file_search.h"

GXLoadQueryModule::~GXLoadQueryModule() { EmptyCache(); }

// The cached sets hold the module and the context holds it under its names:
// the last Uninit lets the context go, then empties the cache (a load still
// running caches nothing once the context is gone), so that the module can
// end once its users let it go.
void GXLoadQueryModule::Stop() {
  ReleaseContext();
  EmptyCache();
}

void GXLoadQueryModule::EmptyCache() {
  // Swapped into a local that outlives the lock, so the sets are released with the mutex free.
  // Releasing a set can also let go of the module it holds.
  std::unordered_map<std::string, Record> cache;
  {
    std::lock_guard<std::mutex> hold(m_cacheMutex);
    cache.swap(m_cache);
  }
}

IUnknown* GXLoadQueryModule::Face(const GUID& iid) {
  return iid == IID_IGXDataConnSetFactory ? static_cast<IGXDataConnSetFactory*>(this) : nullptr;
}

void GXLoadQueryModule::LogOS(int error) {
  GXPtr<IGXEventLog> log = EventLog();
  GXLogFacilityMsg(log.get(), pOSFACILITY, static_cast<unsigned long>(error), GX_SEV_ERROR, 1);
}

HRESULT GXLoadQueryModule::CreateDataConnSet(unsigned long, IGXDataConnSet** out) {
  if (!out) return GXE_POINTER;
  *out = GXCreateDataConnSet();
  return *out ? GX_OK : GXE_OUTOFMEMORY;
}

// A character set that is missing, too long or not valid gives an empty string instead of an
// error; LoadSet then uses the one found by the search.
std::string GXLoadQueryModule::CharsetOf(IGXValList* values) {
  const char* charset = nullptr;
  if (!values || GXGetValListString(values, "CHARSET", &charset) != GX_OK || !charset) return {};
  if (std::strlen(charset) > GX_CHARSET_NAME_MAX) return {};
  GXPtr<IGXContext> context = Context();
  return GXIsCharsetNameValid(context.get(), charset) ? std::string(charset) : std::string();
}

size_t GXLoadQueryModule::CachedCount() const {
  std::lock_guard<std::mutex> hold(m_cacheMutex);
  return m_cache.size();
}

// Answers the cached set only while the file's size and modification time both equal those
// recorded. Otherwise, or when the file cannot be examined, the entry is dropped and the caller
// parses again.
GXPtr<GXQuerySet> GXLoadQueryModule::CheckQueryCache(const std::string& key) {
  Record record;
  {
    std::lock_guard<std::mutex> hold(m_cacheMutex);
    auto it = m_cache.find(key);
    if (it == m_cache.end()) return {};
    // The copy holds its own reference, so the set stays alive while the file is examined without
    // the lock.
    record = it->second;
  }
  unsigned long size = 0, mtime = 0;
  if (GXGetFileInfo(record.path.c_str(), &size, &mtime) && size == record.size && mtime == record.mtime)
    return record.set;
  std::lock_guard<std::mutex> hold(m_cacheMutex);
  // Another thread may have stored a newer parse while the lock was free; the entry is erased only
  // if it still holds the set judged stale.
  if (auto it = m_cache.find(key); it != m_cache.end() && it->second.set.get() == record.set.get()) {
    record.set = std::move(it->second.set);  // released outside the lock
    m_cache.erase(it);
  }
  return {};
}

HRESULT GXLoadQueryModule::LoadSet(const char* file, const std::string& fileCharset, GXPtr<GXQuerySet>* out) {
  if (!file || !out) return GXE_POINTER;
  out->reset();
  GXPtr<IGXContext> context = Context();
  if (!context) return GXE_NOTAVAILABLE;  // not started, or stopped
  GXPtr<IGXNLSEnvironment> environment;
  char envCharset[GX_CHARSET_NAME_MAX + 1] = {};
  if (GXIsInternational()) {
    environment = GXPtr<IGXNLSEnvironment>::Adopt(GXGetThreadNLSEnvironment());
    // A failed call may leave anything in the buffer, so it is cut to an empty name before it goes
    // into the key.
    if (environment && environment->GetCharset(envCharset, sizeof envCharset) != GX_OK) *envCharset = '\0';
  }
  // For "books.qry" in a thread using UTF-8 the key is "books.qry;UTF-8"; without an environment
  // it ends at the semicolon.
  const std::string key = std::string(file) + ';' + envCharset;
  const bool cacheable = key.size() <= GX_LQ_CACHE_KEY_MAX;
  if (cacheable)
    if (GXPtr<GXQuerySet> cached = CheckQueryCache(key)) {
      *out = std::move(cached);
      return GX_OK;
    }

  // QUERY\PATH: an empty entry is a directory (the file from the root).
  char setting[GX_LQ_QUERYPATH_MAX + 1] = {};
  const bool pathRead = GXGDSCurrentGetString(context.get(), kLoadQuerySettings[0].path, kLoadQuerySettings[0].name,
                                              setting, sizeof setting, nullptr) == GX_OK;
  GXFileSearch search;
  if (pathRead) search.directories = GXSplitSearchPath(setting, true);
  search.dotWithoutEnvironment = true;
  search.charsetWithoutEnvironment = GX_LQ_NONLS_CHARSET;
  search.foundMax = GX_LQ_FOUND_MAX;
  GXFoundFile found;
  const bool isFound = GXFindFileAlongPath(file, search, environment.get(), fileCharset.empty(), &found);
  // An unread setting is logged only if the search used the directories or found nothing;
  // otherwise it made no difference to the load.
  if (!pathRead && (found.usedDirectories || !isFound)) Log(GXM_LQ_NOPATH);
  if (!isFound) {
    Log(GXM_LQ_NOTFOUND, file, setting);
    return GXE_LQ_NOTFOUND;
  }
  auto set = GXPtr<GXQuerySet>::Adopt(new (std::nothrow) GXQuerySet(this));
  if (!set) return GXE_OUTOFMEMORY;
  // Counted before the result is known, so failed parses are included and cache hits are not.
  ++m_parses;
  const std::string& charset = fileCharset.empty() ? found.charset : fileCharset;
  // A file that fails to parse is never cached, so the next load tries it again.
  if (HRESULT hr = set->LoadQuery(found.path.c_str(), charset.c_str(), environment.get()); hr != GX_OK) return hr;
  if (cacheable) {
    // Declared before the lock so that a set pushed out of the slot is released after the mutex is
    // free.
    Record replaced;
    std::lock_guard<std::mutex> hold(m_cacheMutex);
    // A stop lets the context go before it empties the cache: a set cached
    // after that would keep the module alive.
    const bool running = static_cast<bool>(Context());
    try {
      if (running) {
        Record& slot = m_cache[key];
        replaced = std::move(slot);
        // When two threads parsed the same file, the later one takes the slot; each caller still
        // gets the set it parsed itself.
        slot = Record{found.path, found.size, found.mtime, set};
      }
    } catch (const std::bad_alloc&) {
      // Served uncached.
    }
  }
  *out = std::move(set);
  return GX_OK;
}

HRESULT GXLoadQueryModule::LoadQuery(const char* file, const char* queryName, unsigned long flags,
                                     IGXValList* values, IGXQuery** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!file) return GXE_POINTER;
  // Held until the query is built, so a stop during the load cannot take the context away from
  // BuildQuery.
  GXPtr<IGXContext> context = Context();
  if (!context) return GXE_NOTAVAILABLE;
  GXPtr<GXQuerySet> set;
  if (HRESULT hr = LoadSet(file, CharsetOf(values), &set); hr != GX_OK) return hr;
  if (!set) return GXE_NOTAVAILABLE;
  return set->BuildQuery(context.get(), queryName, flags, values, out);
}

// Loads and caches just as LoadQuery does, but names no single query. The connections go on to
// BuildHierQuery untested, null included.
HRESULT GXLoadQueryModule::LoadHierQuery(const char* file, IGXDataConnSet* connections, unsigned long flags,
                                         IGXValList* values, IGXHierQuery** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!file) return GXE_POINTER;
  GXPtr<IGXContext> context = Context();
  if (!context) return GXE_NOTAVAILABLE;
  GXPtr<GXQuerySet> set;
  if (HRESULT hr = LoadSet(file, CharsetOf(values), &set); hr != GX_OK) return hr;
  if (!set) return GXE_NOTAVAILABLE;
  return set->BuildHierQuery(context.get(), connections, flags, values, out);
}
