// The bean manager a bean step hands its requests to: looked up in the
// context at the step's first request and kept (counted) until the step goes.
// A failed lookup keeps nothing, so the next request tries again.
#pragma once

#include <atomic>
#include <mutex>

#include "gx/context.h"
#include "gx/ptr.h"
#include "gx/results.h"

template <class Manager>
class GXBeanManagerCache {
 public:
  GXBeanManagerCache(const char* contextName, const GUID& iid) : m_name(contextName), m_iid(iid) {}
  GXBeanManagerCache(const GXBeanManagerCache&) = delete;
  GXBeanManagerCache& operator=(const GXBeanManagerCache&) = delete;
  ~GXBeanManagerCache() {
    if (Manager* manager = m_manager.load()) manager->Release();
  }

  // 0 and the manager in *out, counted; else the lookup's code. Concurrent
  // first requests make one lookup: the second finds the manager inside the
  // lock; later requests read it without locking.
  HRESULT Get(IGXContext* context, GXPtr<Manager>* out) {
    Manager* manager = m_manager.load(std::memory_order_acquire);
    if (!manager) {
      std::lock_guard<std::mutex> hold(m_mutex);
      manager = m_manager.load(std::memory_order_acquire);
      if (!manager) {
        HRESULT hr = Lookup(context, &manager);
        if (hr != GX_OK) return hr;
        m_manager.store(manager, std::memory_order_release);
      }
    }
    *out = GXPtr<Manager>::Share(manager);
    return GX_OK;
  }

 private:
  HRESULT Lookup(IGXContext* context, Manager** out) const {
    GXPtr<IGXObject> object;
    HRESULT hr = context->GetObject(m_name, 0, 0, 0, object.put(), 0);
    if (hr != GX_OK) return hr;
    if (!object) return GXE_NOTAVAILABLE;
    void* manager = nullptr;
    hr = object->QueryInterface(m_iid, &manager);
    if (hr != GX_OK) return hr;
    if (!manager) return GXE_NOINTERFACE;
    *out = static_cast<Manager*>(manager);
    return GX_OK;
  }

  const char* const m_name;
  const GUID m_iid;
  std::mutex m_mutex;
  std::atomic<Manager*> m_manager{nullptr};
};
