// GXServerContext: the server context, a registry of service objects by name.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <new>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "gx/admin.h"
#include "gx/context_functions.h"
#include "gx/iids.h"
#include "gx/light_rwlock.h"
#include "gx/object.h"
#include "gx/results.h"

namespace {

// Moved on by every change of every server context's table (after the
// change, under the context's lock), so that a holder that read it before a
// lookup knows the lookup is stale once it moves.
std::atomic<uint64_t> g_generation{1};

void MoveGeneration() { g_generation.fetch_add(1, std::memory_order_acq_rel); }

// Names are looked up as they come (C strings), without a key made of them.
struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};
using ObjectTable = std::unordered_map<std::string, IGXObject*, NameHash, std::equal_to<>>;

class GXServerContext final : public IGXContext {
 public:
  GXServerContext() { MoveGeneration(); }

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    // IGXContextGeneration has no calls of its own: the context answers it.
    return GXQueryTable(iid, out,
                        {{&IID_IUnknown, this},
                         {&IID_IGXObject, this},
                         {&IID_IGXContext, this},
                         {&IID_IGXAdmin, m_admin.get()},
                         {&IID_IGXContextGeneration, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT SetObject(const char* name, unsigned long, unsigned long, unsigned long, IGXObject* object,
                    unsigned long, unsigned long, unsigned long) override {
    if (!name) return GXE_POINTER;
    if (!object) return RemoveObject(name);
    object->AddRef();
    IGXObject* old = nullptr;
    try {
      std::unique_lock lock(m_mutex);
      IGXObject*& slot = m_objects[name];
      old = std::exchange(slot, object);
      MoveGeneration();
    } catch (const std::bad_alloc&) {
      object->Release();
      return GXE_OUTOFMEMORY;
    }
    if (old) old->Release();
    return GX_OK;
  }

  HRESULT GetObject(const char* name, unsigned long, unsigned long, unsigned long, IGXObject** out,
                    unsigned long) override {
    if (!out) return GXE_POINTER;
    *out = nullptr;
    if (!name) return GXE_POINTER;
    // Measured once, before the lock: the table hashes and compares the view.
    const std::string_view key(name);
    std::shared_lock lock(m_mutex);
    auto it = m_objects.find(key);
    if (it == m_objects.end()) return GXE_NOTAVAILABLE;
    // Counted under the lock, so a concurrent replacement cannot free it first.
    it->second->AddRef();
    *out = it->second;
    return GX_OK;
  }

  HRESULT RemoveObject(const char* name) override {
    if (!name) return GXE_POINTER;
    IGXObject* old = nullptr;
    {
      std::unique_lock lock(m_mutex);
      auto it = m_objects.find(name);
      if (it == m_objects.end()) return GXE_NOTAVAILABLE;
      old = it->second;
      m_objects.erase(it);
      MoveGeneration();
    }
    old->Release();
    return GX_OK;
  }

 private:
  ~GXServerContext() {
    ObjectTable objects;
    {
      std::unique_lock lock(m_mutex);
      objects.swap(m_objects);
      MoveGeneration();
    }
    // Released in the order of their names, as they always were. An object
    // released here may still reach the (now empty) registry.
    std::vector<std::pair<std::string_view, IGXObject*>> ordered(objects.begin(), objects.end());
    std::sort(ordered.begin(), ordered.end());
    for (auto& [name, object] : ordered) object->Release();
  }

  GXBasic m_ref;
  // Every request looks up a few services: a lookup takes one
  // compare-and-swap each way, not a library call.
  GXLightRWLock m_mutex;
  ObjectTable m_objects;
  GXOwnedAdmin<GXAdmin> m_admin{"Server Context", "provides the registry of services",
                                static_cast<IGXObject*>(this), nullptr};
};

}  // namespace

IGXContext* GXCreateContext() { return new (std::nothrow) GXServerContext(); }

uint64_t GXContextGeneration() { return g_generation.load(std::memory_order_acquire); }
