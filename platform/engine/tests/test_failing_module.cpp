// A module on the module base without a name, whose start fails: the engine
// names it by its class id and counts it as not started.
#include "gx/module_base.h"
#include "gx/module_glue.h"

namespace {

inline constexpr GUID CLSID_FailingModule = GX_GUID(0x5A3E0011, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88,
                                                    0x99, 0x11);

inline constexpr GXModuleSurface kFailingSurface{.codes = &GX_CFDLL_CODES};

class FailingModule final : public GXModuleBase<IGXModule> {
 public:
  FailingModule() : GXModuleBase(kFailingSurface) {}

 private:
  ~FailingModule() override = default;
  HRESULT Start(IGXContext*) override { return GXE_OUTOFMEMORY; }
};

}  // namespace

using FailingModuleCF = GXCfdllFactory<FailingModule>;
GX_MODULE_ENTRY_CFDLL(CLSID_FailingModule, FailingModuleCF)
