// The process's loaded message databases, shared by name.
//
// The cache keeps a strong reference only while loads are outstanding
// (GXLoadMsgDB not yet paired with GXUnloadMsgDB); beyond that it only lists
// a database, so every module that loads a name shares one copy for as long
// as any of them holds it, and a name nobody holds is read afresh next time.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <unordered_map>

#include "gx/eventlog.h"
#include "gx/msgdb.h"
#include "gx/ptr.h"
#include "msgdb_object.h"

namespace gx {
namespace {

constexpr size_t kMaxNameLength = 64;

struct Entry {
  MsgDBObject* live = nullptr;  // listed without a reference
  GXPtr<IGXMsgDB> pin;          // held while loads > 0
  unsigned long loads = 0;
};

struct Cache {
  std::mutex mutex;
  std::unordered_map<std::string, Entry> entries;
};

Cache& TheCache() {
  static Cache* c = new Cache;  // never destroyed: handles may be released during exit
  return *c;
}

// A name becomes a file name, so it must not reach outside the directory.
bool IsValidName(const char* name) {
  size_t n = std::strlen(name);
  if (n == 0 || n > kMaxNameLength || name[0] == '.') return false;
  for (size_t i = 0; i < n; ++i) {
    char c = name[i];
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

void ReportProblem(const std::string& text) {
  GXPtr<IGXEventLog> log = GXPtr<IGXEventLog>::Adopt(GXGetDefaultEventLog());
  if (log) {
    log->WriteRecord(0, GX_SEV_WARNING, 0, text.c_str());
  } else {
    std::string line = "gx: " + text + "\n";
    std::fputs(line.c_str(), stderr);
  }
}

bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buf;
  buf << in.rdbuf();
  text = buf.str();
  return !in.bad();
}

// Reads and parses a database file; null when it cannot be read.
MsgDBObject* LoadFromFile(const std::string& name) {
  std::string path = GXGetMsgDBDir() + "/" + name + ".msg";
  std::string text;
  if (!ReadFile(path, text)) return nullptr;
  MsgDBContents contents = ParseMsgDB(text);
  for (const MsgDBLineError& e : contents.errors)
    ReportProblem(path + ":" + std::to_string(e.line) + ": line skipped: " + e.reason);
  return new MsgDBObject(name, std::move(contents.messages), true);
}

// A counted reference to the listed database, or null.
MsgDBObject* ShareLive(Entry& e) { return e.live && e.live->TryAddRef() ? e.live : nullptr; }

// Records one load of `db` (which carries one reference for the caller).
// The pin is empty when loads is 0, so nothing is released under the lock.
void CountLoad(Entry& e, MsgDBObject* db) {
  if (e.loads++ == 0) e.pin = GXPtr<IGXMsgDB>::Share(db);
}

MsgDBObject* Load(const std::string& name) {
  Cache& cache = TheCache();
  {
    std::lock_guard lock(cache.mutex);
    auto it = cache.entries.find(name);
    if (it != cache.entries.end()) {
      if (MsgDBObject* db = ShareLive(it->second)) {
        CountLoad(it->second, db);
        return db;
      }
    }
  }
  MsgDBObject* fresh = LoadFromFile(name);  // file I/O outside the lock
  if (!fresh) return nullptr;
  MsgDBObject* loser = nullptr;
  MsgDBObject* db = nullptr;
  {
    std::lock_guard lock(cache.mutex);
    Entry& e = cache.entries[name];
    db = ShareLive(e);  // another thread may have loaded it meanwhile
    if (db) {
      loser = fresh;
    } else {
      e.live = db = fresh;
    }
    CountLoad(e, db);
  }
  if (loser) loser->Release();  // outside the lock: its end takes the lock
  return db;
}

}  // namespace

void MsgDBCacheForget(MsgDBObject* database) {
  Cache& cache = TheCache();
  std::lock_guard lock(cache.mutex);
  auto it = cache.entries.find(database->Name());
  if (it == cache.entries.end() || it->second.live != database) return;
  it->second.live = nullptr;
  if (it->second.loads == 0) cache.entries.erase(it);
}

}  // namespace gx

HRESULT GXLoadMsgDB(IGXContext*, const char* databaseName, unsigned long, IGXMsgDB** out) {
  if (out) *out = nullptr;
  if (!databaseName) return GXE_POINTER;
  if (!gx::IsValidName(databaseName)) return GXE_NOTAVAILABLE;
  try {
    gx::MsgDBObject* db = gx::Load(databaseName);
    if (!db) return GXE_NOTAVAILABLE;
    if (out)
      *out = db;
    else
      db->Release();
    return GX_OK;
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
}

HRESULT GXUnloadMsgDB(IGXContext*, const char* databaseName, unsigned long, unsigned long) {
  if (!databaseName) return GXE_POINTER;
  gx::Cache& cache = gx::TheCache();
  GXPtr<IGXMsgDB> unpinned;
  {
    std::lock_guard lock(cache.mutex);
    auto it = cache.entries.find(databaseName);
    if (it == cache.entries.end() || it->second.loads == 0) return GXE_NOTAVAILABLE;
    if (--it->second.loads == 0) unpinned = std::move(it->second.pin);
  }
  return GX_OK;  // `unpinned` is released here, outside the lock
}
