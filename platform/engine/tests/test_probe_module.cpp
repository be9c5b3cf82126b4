// A module for the engine host's process tests. Its Init records which of
// the engine's own services it finds in the context, and it registers a
// stand-in request manager whose Startup is recorded too. Records are lines
// appended to the file named by GX_SAMPLE_TRACE:
//   "probe Init <the names found, in the order below>"
//   "probe FinishInit" (it answers as a transaction manager module does)
//   "probe Startup"
//   "probe Uninit"
// With GX_PROBE_HOLD naming a file, Init then records "probe holding" and
// returns only once that file exists (at most 30 s), so that a test can act
// while the engine is starting.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "gx/context_functions.h"
#include "gx/iids.h"
#include "gx/module.h"
#include "gx/module_glue.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "gx/request.h"
#include "gx/trans.h"

namespace {

constexpr GUID CLSID_TestProbe = GX_GUID(0x5A3E0010, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x10);

const char* const kEngineServices[] = {"IID_IGXEventLog", "IID_IGXModuleThread", "IID_IGXEventMgr",
                                       "IID_IGXModuleGDS", "IID_IGXModuleNLS",   "IID_IGXBinder"};

void Trace(const std::string& line) {
  const char* path = std::getenv("GX_SAMPLE_TRACE");
  if (!path || !*path) return;
  if (FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "probe %s\n", line.c_str());
    std::fclose(f);
  }
}

class ProbeRequestMgr final : public IGXRequestMgr {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXRequestMgr, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT NewRequest(const GUID&, unsigned long, unsigned long, IGXObject*, IGXObject*, IGXObject*,
                     IGXObject*, unsigned long, unsigned long, IGXRequestAdmin** out) override {
    if (out) *out = nullptr;
    return GXE_NOTAVAILABLE;
  }
  HRESULT GetRequest(IGXObject*, tagGXRequestID*, IGXRequestAdmin** out) override {
    if (out) *out = nullptr;
    return GXE_NOTAVAILABLE;
  }
  HRESULT Startup() override {
    Trace("Startup");
    return GX_OK;
  }
  HRESULT Shutdown() override { return GX_OK; }

 private:
  ~ProbeRequestMgr() = default;
  GXDllLock m_lock;
  GXBasic m_ref;
};

class ProbeModule final : public IGXTxnMgrModule {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXModule, this},
                                   {&IID_IGXTxnMgrModule, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT Init(IGXObject* argument) override {
    auto context = GXPtr<IGXContext>::Adopt(GXGetContext(argument));
    std::string found;
    for (const char* name : kEngineServices) {
      GXPtr<IGXObject> service;
      if (context && context->GetObject(name, 0, 0, 0, service.put(), 0) == GX_OK && service)
        found += std::string(" ") + name;
    }
    Trace("Init" + found);
    if (const char* hold = std::getenv("GX_PROBE_HOLD"); hold && *hold) {
      Trace("holding");
      for (int i = 0; i < 3000 && access(hold, F_OK) != 0; ++i) usleep(10000);
    }
    if (context) {
      auto manager = GXPtr<ProbeRequestMgr>::Adopt(new ProbeRequestMgr());
      context->SetObject(GX_REQUESTMGR_NAME, 0, 0, 0, manager.get(), 0, 0, 0);
    }
    return GX_OK;
  }
  HRESULT Uninit(IGXObject*) override {
    Trace("Uninit");
    return GX_OK;
  }
  HRESULT FinishInit() override {
    Trace("FinishInit");
    return GX_OK;
  }
  HRESULT GetTxnMgr(IGXTxnMgr** out) override { return Nothing(out); }
  HRESULT GetTxnAssocMgr(IGXTxnAssocMgr** out) override { return Nothing(out); }
  HRESULT IsXAThread(char* out) override { return No(out); }
  HRESULT IsGlblTxnSupported(char* out) override { return No(out); }
  HRESULT RegisterResource(const char*, const char*, void*, unsigned long, unsigned long*) override {
    return GXE_NOTAVAILABLE;
  }

 private:
  ~ProbeModule() = default;
  template <class T>
  static HRESULT Nothing(T** out) {
    if (out) *out = nullptr;
    return GXE_NOTAVAILABLE;
  }
  static HRESULT No(char* out) {
    if (out) *out = 0;
    return GX_OK;
  }
  GXDllLock m_lock;
  GXBasic m_ref;
};

using GXCFProbeModule = GXInlineFactory<ProbeModule>;

}  // namespace

GX_MODULE_ENTRY_INLINE(CLSID_TestProbe, GXCFProbeModule)
