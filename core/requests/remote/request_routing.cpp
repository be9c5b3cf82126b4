// Where a received request runs: its step list and its request manager.
#include <cstring>

#include "gx/engine_identity.h"
#include "gx/loadb.h"
#include "gx/reqmgr.h"
#include "reqp_module.h"
#include "request_receiver.h"

namespace gx::reqp {

namespace {

// The managers a message may name; anything else in the context is not one.
bool IsRequestMgrName(const char* name) {
  return std::strcmp(name, GX_REQUESTMGR_NAME) == 0 || std::strcmp(name, GX_UNBOUNDEDREQUESTMGR_NAME) == 0 ||
         std::strcmp(name, GX_XAREQUESTMGR_NAME) == 0;
}

// A lookup that reports GX_OK but leaves a null pointer is turned into GXE_CF_FAIL here, so a
// GX_OK from this helper comes with a manager the caller can use. Start depends on that: it calls
// NewRequest on the routed manager without testing the pointer.
HRESULT ContextManager(IGXContext* context, const char* name, IGXRequestMgr** out) {
  HRESULT hr = GXContextGetObject(context, name, IID_IGXRequestMgr, reinterpret_cast<void**>(out));
  if (hr != GX_OK) return hr;
  return *out ? GX_OK : GXE_CF_FAIL;
}

}  // namespace

// Two names are tried in a fixed order and the first object found wins. For a bean the order is
// GXRequest_StepList_REQP, then GXRequest_Step_Bean; for other requests the second name is
// GXRequest_StepList_Basic. When neither is registered, Start fails and the sender gets a failed
// final reply.
HRESULT GXRequestPNotify::StepList(IGXContext* context, bool bean, IGXObject** out) {
  if (!context) return GXE_CF_FAIL;
  for (const char* name : {"GXRequest_StepList_REQP", bean ? "GXRequest_Step_Bean" : "GXRequest_StepList_Basic"}) {
    *out = nullptr;
    if (GXContextGetObject(context, name, IID_IGXObject, reinterpret_cast<void**>(out)) == GX_OK && *out)
      return GX_OK;
  }
  return GXE_CF_FAIL;
}

HRESULT GXRequestPNotify::Route(IGXContext* context, const GUID& classId, IGXValList* input,
                                IGXRequestMgr** out) {
  *out = nullptr;
  if (!context) return GXE_CF_FAIL;

  unsigned long address = 0;
  unsigned short port = 0;
  GXPtr<IGXLoadB> balancer;
  // The balancer is optional. Without one, address and port stay 0, and GX_host and GX_port are
  // not written into the input.
  if (GXContextGetObject(context, GX_LOADB_NAME, IID_IGXLoadB, balancer.put_void()) == GX_OK && balancer) {
    GUID id = classId;
    unsigned long host = 0, x = 0, y = 0;
    unsigned short chosenPort = 0;
    char chosen = 0;
    HRESULT hr = balancer->GetServerToExecOn(&id, input, &host, &chosenPort, &chosen, &x, &y);
    // The answer counts only when host and port are both set. A partial one, such as a host with
    // port 0, leaves both at 0, as if no engine had been chosen.
    if (hr == GX_OK && chosen && host != 0 && chosenPort != 0) {
      address = host;
      port = chosenPort;
    }
    GXVALUE v{};
    v.ulVal = port ? port : GXGetMainEnginePort();
    GXSetValList(input, "GX_port", GXVT_UI4, v);
    v.ulVal = address ? static_cast<uint32_t>(address) : GXGetMainEngineHost();
    GXSetValList(input, "GX_host", GXVT_UI4, v);
  }

  const char* named = nullptr;
  GXPtr<IGXObject> manager;
  if (GXGetValListString(input, "GXRequestMgr", &named) != GX_OK || !named) {
    if (HRESULT hr = m_module->FindReqMgrIn(context, address, port, manager.put()); hr != GX_OK) return hr;
  } else if (std::strcmp(named, GX_UNBOUNDEDREQMGR) == 0) {
    bool mainEngine = GXGetMainEngineHost() == GXGetThisEngineHost() && GXGetMainEnginePort() == GXGetThisEnginePort();
    if (address != 0 || port != 0 || mainEngine) {
      if (HRESULT hr = m_module->FindReqMgrIn(context, address, port, manager.put()); hr != GX_OK) return hr;
    } else {
      // Reached only when no engine was chosen and this is not the main engine. The lookup uses
      // the constant, since `named` was read from the value removed here.
      input->RemoveVal("GXRequestMgr");
      return ContextManager(context, GX_UNBOUNDEDREQUESTMGR_NAME, out);
    }
  } else if (IsRequestMgrName(named)) {
    return ContextManager(context, named, out);
  } else {
    return GXE_CF_FAIL;
  }
  if (!manager) return GXE_CF_FAIL;
  return manager->QueryInterface(IID_IGXRequestMgr, reinterpret_cast<void**>(out));
}

}  // namespace gx::reqp
