// The directory's module object, for the users that find the directory
// through the context ("IID_IGXModuleGDS").
#include <mutex>
#include <new>

#include "gx/basic.h"
#include "gx/context_functions.h"
#include "gx/gds.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "gx/ptr.h"

namespace gx::gds {
namespace {

class GDSModule final : public IGXModuleGDS {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out,
                        {{&IID_IUnknown, this},
                         {&IID_IGXObject, this},
                         {&IID_IGXModule, this},
                         {&IID_IGXModuleGDS, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT Init(IGXObject* initArgument) override {
    std::lock_guard lock(m_mutex);
    if (m_inits++ == 0) {
      // The context keeps the reference; the module keeps none of the context.
      GXPtr<IGXContext> context = GXPtr<IGXContext>::Adopt(GXGetContext(initArgument));
      if (context) context->SetObject("IID_IGXModuleGDS", 0, 0, 0, this, 0, 0, 0);
    }
    return GX_OK;
  }
  HRESULT Uninit(IGXObject*) override {
    std::lock_guard lock(m_mutex);
    if (m_inits > 0) --m_inits;
    return GX_OK;
  }
  HRESULT GetLocalRoot(IGXGDSKey** out) override { return GXGDSGetLocalRoot(out); }
  HRESULT InitCache() override { return GXGDSRefresh(); }

 private:
  ~GDSModule() = default;

  GXBasic m_ref;
  std::mutex m_mutex;
  unsigned long m_inits = 0;
};

}  // namespace
}  // namespace gx::gds

IGXModuleGDS* GXCreateModuleGDS() { return new (std::nothrow) gx::gds::GDSModule(); }
