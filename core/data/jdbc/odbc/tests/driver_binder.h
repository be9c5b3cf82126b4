// A binder that makes this driver for its class id, in this process, as an
// engine's binder makes it from its library: the front end loads its
// drivers through the context's binder. For the tests and the benches.
#pragma once

#include "gx/binder.h"
#include "gx/object.h"
#include "odbc2_module.h"

inline constexpr char kOdbc2ClassId[] = "{A5EF0C60-0C99-11D2-BCA9-0060082DACD5}";

// Makes this driver for its class id, in this process.
class DriverBinder final : public IGXBinder {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXBinder, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT Bind(const GUID& classId, unsigned long, unsigned long, IGXObject*, IGXObject** out) override {
    *out = nullptr;
    if (classId != CLSID_GXModuleDataSource_ODBC2_Basic) return GXE_BIND_NOCLASS;
    auto* module = new GXODBC2Module;
    *out = static_cast<IGXData2Module*>(module);
    made = GXPtr<GXODBC2Module>::Share(module);
    ++binds;
    return GX_OK;
  }
  HRESULT BindData(const GUID&, unsigned long, unsigned long, unsigned long, IGXObject*, unsigned char**,
                   unsigned long*) override {
    return GXE_NOTAVAILABLE;
  }
  int binds = 0;
  GXPtr<GXODBC2Module> made;  // the last module made (its statistics)

 private:
  GXBasic m_ref;
};

