// A pooled object of the pool benchmarks: keeps the element its pool gives
// it, never dirty; `owner` is what a benchmark's match may compare.
#pragma once

#include <atomic>

#include "gx/basic.h"
#include "gx/object.h"
#include "gx/objpool.h"

class BenchObject final : public IGXPoolObject {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXPoolObject, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT SetPoolElement(void* e) override {
    m_element = e;
    return GX_OK;
  }
  HRESULT GetPoolElement(void** out) override {
    *out = m_element;
    return GX_OK;
  }
  HRESULT SetPoolObjectDirty() override { return GX_OK; }
  HRESULT IsPoolObjectDirty(char* out) override {
    *out = 0;
    return GX_OK;
  }
  int owner = 0;

 private:
  ~BenchObject() = default;
  GXBasic m_ref;
  std::atomic<void*> m_element{nullptr};
};
