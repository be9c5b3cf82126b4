// A binder that makes one driver module for its class id, in this process,
// as an engine's binder makes it from its library: the front end loads its
// drivers through the context's binder. For the tests and the benches.
#pragma once

#include "gx/basic.h"
#include "gx/binder.h"
#include "gx/data2.h"
#include "gx/object.h"
#include "gx/ptr.h"

// With `Keep`, the binder holds the last module it made (for its
// statistics); without, the module is its caller's alone.
template <class Module, const GUID& ClassId, bool Keep = false>
class GXModuleBinder final : public IGXBinder {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXBinder, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT Bind(const GUID& classId, unsigned long, unsigned long, IGXObject*, IGXObject** out) override {
    *out = nullptr;
    if (classId != ClassId) return GXE_BIND_NOCLASS;
    auto* module = new Module;
    *out = static_cast<IGXData2Module*>(module);
    if constexpr (Keep) made = GXPtr<Module>::Share(module);
    ++binds;
    return GX_OK;
  }
  HRESULT BindData(const GUID&, unsigned long, unsigned long, unsigned long, IGXObject*, unsigned char**,
                   unsigned long*) override {
    return GXE_NOTAVAILABLE;
  }
  int binds = 0;
  GXPtr<Module> made;  // the last module made, when kept

 private:
  GXBasic m_ref;
};
