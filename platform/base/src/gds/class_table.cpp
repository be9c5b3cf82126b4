/*
 * Turns the class settings into a table indexed by id and by name, and answers lookups from it. A
 * table is filled while it is built and is constant once shared, so threads read it without
 * locking. CurrentClassTable picks the table for the store's current generation: the thread's own
 * copy, then the shared cache, then a new build. The lookup functions hold the shared pointer
 * while they read, because the entries live inside the table.
 */
#include "class_table.h"

#include <mutex>

#include "conf_store.h"
#include "gx/class_table.h"
#include "gx/value.h"

namespace gx::gds {
namespace {

// A missing value and one that is not text both read as an empty string.
std::string TextOf(const ConfKey& key, const char* name) {
  const ConfEntry* entry = key.Value(name);
  return entry && entry->value.type == kTypeText ? entry->value.text : std::string();
}

// False skips the key: its name is no GUID or it lacks the version subkey. Missing texts do not
// reject a class, and `type` keeps its initial value unless a number is stored.
bool ReadClass(const ConfKey& classKey, AppLogicClass* out) {
  if (GXStringToGUID(classKey.Name().c_str(), &out->id) != GX_OK) return false;
  const ConfKey* version = classKey.Child(GX_CLASSIMP_VERSION);
  if (!version) return false;
  out->name = TextOf(*version, GX_CLASSIMP_NAME);
  out->library = TextOf(*version, GX_CLASSIMP_LIBRARY);
  out->application = TextOf(*version, GX_CLASSIMP_APPLICATION);
  out->javaClass = TextOf(*version, GX_CLASSIMP_JAVACLASS);
  const ConfEntry* type = version->Value(GX_CLASSIMP_TYPE);
  if (type && type->value.type == kTypeNumber) out->type = type->value.number;
  return true;
}

// Without the root key the table is empty but never null, so callers can use it without a test.
std::shared_ptr<const ClassTable> Build(const ConfTree& tree) {
  auto table = std::make_shared<ClassTable>();
  KeyPath root;
  SplitKeyPath(GX_GDS_CLASSIMP_ROOT, &root);
  if (const ConfKey* classes = tree.Find(root)) {
    for (const auto& classKey : classes->Children()) {
      AppLogicClass entry;
      if (ReadClass(*classKey, &entry)) table->Add(std::move(entry));
    }
  }
  return table;
}

}  // namespace

void ClassTable::Add(AppLogicClass entry) {
  // The first entry with an id wins; a later one is dropped whole, its name included.
  if (m_byId.count(entry.id)) return;
  // The maps hold positions, not pointers, since the vector may move its entries as it grows. The
  // position is taken before the push, when it equals the size.
  size_t index = m_classes.size();
  m_byId.emplace(entry.id, index);
  // A class without a name can be found by id only.
  if (!entry.name.empty()) m_byName.emplace(entry.name, index);  // keeps the first of a name
  m_classes.push_back(std::move(entry));
}

// The pointer leads into the table, so it is good only while the caller holds that table.
const AppLogicClass* ClassTable::ByName(const std::string& name) const {
  auto it = m_byName.find(name);
  return it == m_byName.end() ? nullptr : &m_classes[it->second];
}

const AppLogicClass* ClassTable::ById(const GUID& id) const {
  auto it = m_byId.find(id);
  return it == m_byId.end() ? nullptr : &m_classes[it->second];
}

// Built once per generation of the settings and shared; each thread keeps
// the table it used last, so a lookup on the request path takes no lock.
std::shared_ptr<const ClassTable> CurrentClassTable() {
  struct Cache {
    std::mutex mutex;
    uint64_t generation = 0;
    std::shared_ptr<const ClassTable> table;
  };
  struct ThreadCopy {
    uint64_t generation = 0;
    std::shared_ptr<const ClassTable> table;
  };
  static Cache& cache = *new Cache();  // lives until the process ends
  thread_local ThreadCopy copy;
  const uint64_t generation = ConfStore::Instance().Generation();
  // The pointer is tested as well because a new thread's copy starts with generation 0 and no
  // table.
  if (copy.table && copy.generation == generation) return copy.table;
  {
    std::lock_guard lock(cache.mutex);
    // Another thread may have built this generation already; then only the thread's copy is
    // renewed.
    if (cache.table && cache.generation == generation) {
      copy = ThreadCopy{generation, PrivateShare(cache.table)};
      return copy.table;
    }
  }
  // Built outside the lock, so readers of the cache do not wait for it. Two threads may build at
  // the same time; each table is complete, and the last one stored stays.
  ConfSnapshot snap = ConfStore::Instance().Snapshot();
  std::shared_ptr<const ClassTable> fresh = Build(*snap.tree);
  {
    std::lock_guard lock(cache.mutex);
    cache.table = fresh;
    // The label is the snapshot's generation, not the one read at the top. If that was 7 and the
    // settings moved to 8 before the snapshot, the table is filed under 8, where the next call
    // looks for it.
    cache.generation = snap.generation;
  }
  copy = ThreadCopy{snap.generation, PrivateShare(fresh)};
  return fresh;
}

}  // namespace gx::gds

using gx::gds::AppLogicClass;
using gx::gds::CurrentClassTable;

namespace {

// Copies the text member chosen by `field`. Once the arguments pass, the buffer is emptied, so a
// failure leaves an empty string and never a shortened text.
template <class Field>
HRESULT CopyField(const GUID* classId, char* buffer, unsigned long size, Field field) {
  if (!classId || !buffer || size == 0) return GXE_POINTER;
  buffer[0] = '\0';
  auto table = CurrentClassTable();
  const AppLogicClass* entry = table->ById(*classId);
  if (!entry) return GXE_GDS_NOTFOUND;
  const std::string& text = entry->*field;
  // Room for the terminating zero is required: a text of 7 characters needs a size of 8, and with
  // 7 it is refused.
  if (text.size() >= size) return GXE_GDS_TOOSMALL;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return GX_OK;
}

}  // namespace

// The context is not used, which lets TXNameToGUIDString pass null. An unknown name leaves
// IID_INULL in `*out`; an empty one is never found, as the table does not index it.
HRESULT GXGetAppLogicGUID(IGXContext*, const char* name, GUID* out) {
  if (!name || !out) return GXE_POINTER;
  *out = IID_INULL;
  auto table = CurrentClassTable();
  const AppLogicClass* entry = table->ByName(name);
  if (!entry) return GXE_GDS_NOTFOUND;
  *out = entry->id;
  return GX_OK;
}

HRESULT GXGetAppLogicApplicationName(IGXContext*, const GUID* classId, IGXObject*, char* buffer,
                                     unsigned long size) {
  return CopyField(classId, buffer, size, &AppLogicClass::application);
}

HRESULT GXGetAppLogicLibrary(IGXContext*, const GUID* classId, char* buffer, unsigned long size) {
  return CopyField(classId, buffer, size, &AppLogicClass::library);
}

HRESULT GXGetAppLogicJavaClass(IGXContext*, const GUID* classId, char* buffer, unsigned long size) {
  // The buffer is tested and emptied before the class id is looked at, so a null id also leaves an
  // empty string, which CopyField alone would not do.
  if (!buffer || size == 0) return GXE_POINTER;
  buffer[0] = '\0';
  if (!classId) return GXE_POINTER;
  const auto table = CurrentClassTable();
  const AppLogicClass* entry = table->ById(*classId);
  // A class of another type is reported as not found, even if a Java class name is stored for it.
  if (!entry || entry->type != GX_CLASS_TYPE_JAVA) return GXE_GDS_NOTFOUND;
  return CopyField(classId, buffer, size, &AppLogicClass::javaClass);
}

HRESULT GXGetAppLogicName(IGXContext*, const GUID* classId, char* buffer, unsigned long size) {
  return CopyField(classId, buffer, size, &AppLogicClass::name);
}

HRESULT TXNameToGUIDString(const char* name, char* buffer, unsigned long size) {
  if (!name || !buffer || size == 0) return GXE_POINTER;
  buffer[0] = '\0';
  GUID id;
  if (HRESULT r = GXGetAppLogicGUID(nullptr, name, &id); r != GX_OK) return r;
  // Any failure to write the id as text is reported as a buffer that is too small.
  return GXGUIDToString(&id, buffer, size) == GX_OK ? GX_OK : GXE_GDS_TOOSMALL;
}
