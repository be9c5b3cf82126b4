// A load balancer for the engine tests, registered as "IID_IGXLoadB": a
// request whose input holds "lbport" (a query field: a decimal port) is
// handed on to the engine on loopback at that port, with its hop count
// "RAVovevHops" raised by one, until the count reaches 3; every other
// request runs where it is.
#include <cstdlib>
#include <string>

#include "gx/context_functions.h"
#include "gx/iids.h"
#include "gx/loadb.h"
#include "gx/module.h"
#include "gx/module_glue.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "gx/value.h"

namespace {

// {5A3E0060-1111-2222-3344-556677889970}
constexpr GUID CLSID_TestLoadBalancer =
    GX_GUID(0x5A3E0060, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x70);
// Compared with the count before it is raised: a request arriving with 0, 1 or 2 can be handed on,
// one arriving with 3 runs where it is.
constexpr int32_t kMaxHops = 3;

// Keeps no state between requests: the choice rests wholly on the input list, so the information
// and update methods below have nothing to store and just report success.
class TestLoadBalancer final : public IGXLoadB {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXLoadB, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT GetServerToExecOn(GUID*, IGXObject* inputList, unsigned long* host, unsigned short* port, char* chosen,
                            unsigned long* x, unsigned long* y) override {
    *chosen = 0;
    *x = *y = 0;
    GXPtr<IGXValList> input;
    // From here on, each early GX_OK leaves *chosen at 0, so a request that can't be read this way
    // is no error but simply isn't handed on.
    if (!inputList || inputList->QueryInterface(IID_IGXValList, input.put_void()) != GX_OK) return GX_OK;
    const char* text = nullptr;
    if (GXGetValListString(input.get(), "lbport", &text) != GX_OK || !text) return GX_OK;
    const long wanted = std::strtol(text, nullptr, 10);
    const int32_t hops = GXGetValListInt(input.get(), "RAVovevHops");
    // The range is checked on the long, before the narrowing cast: 65537 would otherwise turn into
    // port 1. Text without leading digits parses as 0 and stops here too, while "8080x" passes as
    // 8080.
    if (wanted <= 0 || wanted > 0xFFFF || hops >= kMaxHops) return GX_OK;
    *host = 0x7F000001;
    *port = static_cast<unsigned short>(wanted);
    *chosen = 1;
    // Written into the request's own input list, and only when a target was chosen; without the
    // raise the limit above would never stop two engines passing a request back and forth.
    GXSetValListInt(input.get(), "RAVovevHops", hops + 1);
    return GX_OK;
  }
  HRESULT AddAgentInfo(GUID*, IGXObject*) override { return GX_OK; }
  HRESULT AddServerInfo(unsigned long, unsigned short, IGXObject*) override { return GX_OK; }
  HRESULT EnqueAgentInfo(GUID*, char, unsigned long, unsigned long, unsigned short) override { return GX_OK; }
  HRESULT Initialize() override { return GX_OK; }
  HRESULT GetLastUpdateTime(unsigned long* out) override {
    *out = 0;
    return GX_OK;
  }

 private:
  ~TestLoadBalancer() = default;
  GXBasic m_ref;
};

class TestLoadBalancerModule final : public IGXModule {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXModule, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT Init(IGXObject* argument) override {
    m_context = GXPtr<IGXContext>::Adopt(GXGetContext(argument));
    if (!m_context) return GXE_POINTER;
    // The local pointer drops its reference when Init returns, so the balancer outlives this call
    // only through a reference taken elsewhere.
    auto balancer = GXPtr<TestLoadBalancer>::Adopt(new TestLoadBalancer());
    return m_context->SetObject(GX_LOADB_NAME, 0, 0, 0, balancer.get(), 0, 0, 0);
  }
  HRESULT Uninit(IGXObject*) override {
    // The name is removed while the context is still held; the check covers an Init that got no
    // context.
    if (m_context) m_context->RemoveObject(GX_LOADB_NAME);
    m_context.reset();
    return GX_OK;
  }

 private:
  ~TestLoadBalancerModule() = default;
  // Declared first and so destroyed last, after m_context has let go of its reference.
  GXDllLock m_lock;
  GXBasic m_ref;
  GXPtr<IGXContext> m_context;
};

using GXCFTestLoadBalancerModule = GXInlineFactory<TestLoadBalancerModule>;

}  // namespace

GX_MODULE_ENTRY_INLINE(CLSID_TestLoadBalancer, GXCFTestLoadBalancerModule)
