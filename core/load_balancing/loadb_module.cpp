/*
 * Creates the load balancer, connects it to the engine's services at start and takes it apart at
 * stop. Start registers the object, gives it message database, context, group and configuration,
 * initialises it and only then publishes it in m_balancer. Balancer() and Stop share that pointer
 * under m_mutex. A missing group, configuration or protocol manager does not fail the start,
 * whereas a failed creation or registration does.
 */
#include "loadb_module.h"

#include "gx/connmgr.h"
#include "gx/context_functions.h"
#include "gx/gds.h"
#include "gx/gms.h"
#include "gx/protmgr.h"
#include "gx/iids.h"
#include "load_balancer.h"

GXLoadBModule::GXLoadBModule() : GXModuleBase(kLoadBSurface) {}
GXLoadBModule::~GXLoadBModule() { Stop(); }

// The result is cleared before the allocation, so a caller finds null there on failure.
HRESULT GXLoadBModule::CreateLoadB(IGXObject** out) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  GXLoadB* balancer = new (std::nothrow) GXLoadB();
  if (!balancer) return GXE_CF_FAIL;
  *out = balancer;
  return GX_OK;
}

// The copy is made under the lock and counts on its own, so the caller's balancer outlives a Stop
// running at the same time.
GXPtr<GXLoadB> GXLoadBModule::Balancer() const {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_balancer;
}

HRESULT GXLoadBModule::Start(IGXContext* context) {
  GXPtr<IGXObject> made;
  if (HRESULT hr = CreateLoadB(made.put()); hr != GX_OK) return hr;
  auto balancer = GXPtr<GXLoadB>::Share(static_cast<GXLoadB*>(static_cast<IGXLoadB*>(made.get())));
  if (HRESULT hr = Register(GX_LOADB_NAME, made.get()); hr != GX_OK) return hr;
  IGXObject* user = made.get();
  GXUseContext(user, context, "IID_IGXEventLog", &IID_IGXEventLogClient);
  GXUseContext(user, context, "IID_IGXEventMgr", &IID_IGXEventMgrClient);
  GXUseContext(user, context, GX_CONNMGR_NAME, &IID_IGXConnMgrClient);
  // Comes before the group is joined, because a failed join already writes a record.
  balancer->UseMsgDB(MsgDB());
  balancer->SetContext(context);

  // The group of the server instance; without it the balancer knows only
  // this server and exchanges nothing.
  GXPtr<IGXGMSGroup> group;
  if (HRESULT hr = GXJoinTESGMSGroup(context, group.put()); hr != GX_OK)
    balancer->Log().Write(GXMSG_LOADB_NOGROUP, GX_SEV_WARNING, "TES", static_cast<long>(hr));
  else
    balancer->SetGroup(group.get());

  GXPtr<IGXModuleGDS> gds;
  if (GXContextGetObject(context, "IID_IGXModuleGDS", IID_IGXModuleGDS, gds.put_void()) == GX_OK)
    balancer->SetConfiguration(gds.get());
  // Runs after context, group and configuration are handed over, so that the initialisation can
  // use them.
  balancer->ConstructorInit();

  GXPtr<IGXProtMgr> protocols;
  if (GXContextGetObject(context, "IID_IGXProtMgr", IID_IGXProtMgr, protocols.put_void()) == GX_OK) {
    GXPtr<IGXProt> face;
    unsigned long cookie = 0;
    if (balancer->QueryInterface(IID_IGXProt, face.put_void()) == GX_OK)
      protocols->AddProt(face.get(), 5, 0, 0, &cookie);
  }
  std::lock_guard<std::mutex> hold(m_mutex);
  // Until this point Balancer() answers empty, also after an early return above.
  m_balancer = balancer;
  return GX_OK;
}

void GXLoadBModule::Stop() {
  GXPtr<GXLoadB> balancer;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    // Taking the pointer out under the lock lets the shutdown run without it, and a second Stop
    // finds nothing to do.
    std::swap(balancer, m_balancer);
  }
  // The context holds the balancer under its name; the balancer lets the
  // context go, so neither keeps the other.
  if (balancer) {
    // The daemon ends first, while group and context are still in place.
    balancer->StopDaemon();
    balancer->SetGroup(nullptr);
    balancer->SetContext(nullptr);
  }
}
