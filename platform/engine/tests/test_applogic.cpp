// An AppLogic in its own library, built with the cfdll form of the entry
// glue, for the default binder's tests. Execute writes "ran" = 1 into the
// output value list.
#include "gx/exec.h"
#include "gx/iids.h"
#include "gx/module_glue.h"
#include "gx/object.h"
#include "gx/value.h"

namespace {

constexpr GUID CLSID_TestAppLogic = GX_GUID(0x5A3E0020, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x20);

class TestAppLogic final : public IGXExec {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXExec, this}},
                        GX_CFDLL_CODES);
  }
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT Execute(unsigned long, IGXObject*, IGXObject* output, IGXObject*, unsigned long,
                  unsigned long, unsigned long, IGXObject*, IGXObject*) override {
    void* list = nullptr;
    if (!output || output->QueryInterface(IID_IGXValList, &list) != GX_OK) return GXE_CF_FAIL;
    auto* values = static_cast<IGXValList*>(list);
    GXSetValListInt(values, "ran", 1);
    values->Release();
    return GX_OK;
  }

 private:
  ~TestAppLogic() = default;
  GXDllLock m_lock;
  GXBasic m_ref;
};

using GXTestAppLogicCF = GXCfdllFactory<TestAppLogic>;

}  // namespace

GX_MODULE_ENTRY_CFDLL(CLSID_TestAppLogic, GXTestAppLogicCF)
