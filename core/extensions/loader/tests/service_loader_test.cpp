// The service loader: presence by context name, and a service made through
// the engine's binder and started, or the failure of the step that failed.
#include <gtest/gtest.h>

#include "gx/binder.h"
#include "gx/context.h"
#include "gx/context_functions.h"
#include "gx/iids.h"
#include "service_loader.h"

namespace {

constexpr GUID kService = GX_GUID(0x11110001, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
constexpr GUID kNoModule = GX_GUID(0x11110002, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2);
constexpr GUID kUnknown = GX_GUID(0x11110003, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3);
constexpr HRESULT kBindFailure = 0x80161111;

// A service module that registers itself at Init; counted.
struct Service final : IGXModule {
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXModule, this}});
  }
  GX_REFCOUNTED_IMPL(ref)
  HRESULT Init(IGXObject* context) override {
    ++inits;
    static_cast<IGXContext*>(context)->SetObject("IID_TestService", 0, 0, 0, this, 0, 0, 0);
    return GX_OK;
  }
  HRESULT Uninit(IGXObject*) override { return GX_OK; }
  GXBasic ref;
  int inits = 0;
};

// An object that is no module; it counts its life.
struct Plain final : IGXObject {
  explicit Plain(int* alive) : alive(alive) { ++*alive; }
  ~Plain() { --*alive; }
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}});
  }
  GX_REFCOUNTED_IMPL(ref)
  GXBasic ref;
  int* alive;
};

struct Binder final : IGXBinder {
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXBinder, this}});
  }
  GX_REFCOUNTED_IMPL(ref)
  HRESULT Bind(const GUID& classId, unsigned long flags, unsigned long, IGXObject*, IGXObject** out) override {
    *out = nullptr;
    lastFlags = flags;
    if (classId == kService) {
      service->AddRef();
      *out = service.get();
    }
    else if (classId == kNoModule) *out = new Plain(&plainsAlive);
    else return kBindFailure;
    return GX_OK;
  }
  HRESULT BindData(const GUID&, unsigned long, unsigned long, unsigned long, IGXObject*, unsigned char**,
                   unsigned long*) override {
    return GXE_NOTAVAILABLE;
  }
  GXBasic ref;
  GXPtr<Service> service = GXPtr<Service>::Adopt(new Service());
  int plainsAlive = 0;
  unsigned long lastFlags = 0;
};

TEST(ServiceLoader, LoadsThroughTheBinderAndTellsWhatIsPresent) {
  GXPtr<IGXContext> context = GXPtr<IGXContext>::Adopt(GXCreateContext());
  auto binder = GXPtr<Binder>::Adopt(new Binder());
  context->SetObject("IID_IGXBinder", 0, 0, 0, binder.get(), 0, 0, 0);
  auto loader = GXPtr<GXServiceLoader>::Adopt(new GXServiceLoader());
  loader->Init(context.get());
  GXPtr<IGXModuleServiceLoader> found;
  ASSERT_EQ(context->GetObject(GX_SERVICELOADER_NAME, 0, 0, 0, reinterpret_cast<IGXObject**>(found.put()), 0), GX_OK);

  char loaded = 9;
  EXPECT_EQ(loader->CheckIfLoaded(const_cast<char*>("IID_TestService"), &loaded), GX_OK);
  EXPECT_EQ(loaded, 0) << "a name the context does not hold";
  EXPECT_EQ(loader->LoadService(kUnknown), kBindFailure);
  EXPECT_EQ(loader->LoadService(kNoModule), GXE_NOINTERFACE) << "the QueryInterface failure";
  EXPECT_EQ(binder->plainsAlive, 0) << "the object without IGXModule is released";
  EXPECT_EQ(loader->LoadService(kService), GX_OK);
  EXPECT_EQ(binder->lastFlags, 0x10000u);
  EXPECT_EQ(binder->service->inits, 1);
  EXPECT_EQ(loader->CheckIfLoaded(const_cast<char*>("IID_TestService"), &loaded), GX_OK);
  EXPECT_EQ(loaded, 1);
  loader->Uninit(context.get());
}

}  // namespace
