/*
 * Answers the balancer's administration commands by tying each command number to a handler that
 * runs on the GXLoadB. Set and get look the parameter up by id in the settings table, which
 * supplies both the live value and the configuration path and name. Statistics come from the
 * balancer's record of its own server, and the remaining handlers forward to one balancer method.
 * GXMakeLoadBAdmin joins the balancer and the command table in a new administration object.
 */
#include "loadb_admin.h"

#include <new>

#include "gx/admin_codec.h"
#include "gx/admin_commands.h"
#include "gx/gds.h"
#include "gx/iids.h"
#include "load_balancer.h"
#include "loadb_module.h"

namespace {

using Admin = GXCommandAdmin<GXLoadB>;

// Each value goes to the live settings and to the configuration. The Initialize at the end reads
// the configuration again, so without the keep flag the correcting rules of the settings apply to
// what was just written.
HRESULT SetParameters(GXLoadB& b, IGXValList* in, IGXValList*, IGXContext* context) {
  uint8_t keep = 0;
  HRESULT hr = GXAdminDecodeSet(in, &keep, [&](uint16_t id, int32_t value) -> HRESULT {
    const GXLoadBParam* param = GXLoadBFindParam(id);
    if (!param) return GXE_NOTAVAILABLE;
    // A negative value becomes a large unsigned one: -1 is stored as 4294967295, and the cast in
    // GetParameters turns it back into -1.
    const uint32_t number = static_cast<uint32_t>(value);
    GXLoadBApplyParam(b.Settings(), *param, number);
    return GXGDSCurrentSetLong(context, param->row->path, param->row->name, number);
  });
  if (hr != GX_OK) return hr;
  return keep ? GX_OK : b.Initialize();
}

// Answers from the configuration and not from the live settings, so a value corrected at
// Initialize still reads here as configured.
HRESULT GetParameters(GXLoadB&, IGXValList* in, IGXValList*, IGXContext* context) {
  uint8_t flag = 0;
  return GXAdminEncodeGet(in, &flag, [&](uint16_t id, int32_t* value) -> HRESULT {
    const GXLoadBParam* param = GXLoadBFindParam(id);
    if (!param) return GXE_NOTAVAILABLE;
    unsigned long number = 0;
    HRESULT hr = GXGDSCurrentGetLong(context, param->row->path, param->row->name, &number, 0);
    // A known parameter that is not configured answers 0, not its default; other errors pass
    // through.
    if (hr == GXE_GDS_NOTFOUND) hr = GX_OK, number = 0;
    *value = static_cast<int32_t>(number);
    return hr;
  });
}

HRESULT Statistics(GXLoadB& b, IGXValList* in, IGXValList*, IGXContext*) {
  const GXLoadBServerDB* own = b.OwnServer();
  return GXAdminEncodeStats(in, [&](uint16_t id, int32_t* value) -> HRESULT {
    if (!own) return GXE_NOTAVAILABLE;
    switch (id) {
      // The record keeps the free share, the command reports the used one: 30 free gives 70.
      case 10: *value = static_cast<int32_t>(100 - own->cpuFree.load()); return GX_OK;
      case 20: *value = static_cast<int32_t>(own->diskOps.load()); return GX_OK;
      case 30: *value = static_cast<int32_t>(own->memPaging.load()); return GX_OK;
      case 40: *value = static_cast<int32_t>(own->execReqs.load()); return GX_OK;
      default: return GXE_NOTAVAILABLE;
    }
  });
}

constexpr Admin::Command kCommands[] = {
    // command  specific  pass on  handler
    {GXADMIN_CMD_RELOAD, true, false, [](GXLoadB& b, IGXValList*, IGXValList*, IGXContext*) { return b.Initialize(); }},
    {510, true, false, [](GXLoadB& b, IGXValList*, IGXValList*, IGXContext*) { return b.UpdateLoadNow(); }},
    {520, true, false, [](GXLoadB& b, IGXValList*, IGXValList*, IGXContext*) { return b.BroadcastServerInfoNow(); }},
    {530, true, false, [](GXLoadB& b, IGXValList*, IGXValList*, IGXContext*) { return b.BroadcastAgentInfoNow(); }},
    {GXADMIN_CMD_SET, false, true, &SetParameters},
    {GXADMIN_CMD_GET, false, true, &GetParameters},
    {GXADMIN_CMD_STATS, false, false, &Statistics},
};

}  // namespace

// Gives null when memory runs out, so the caller must test the result.
GXAdmin* GXMakeLoadBAdmin(GXLoadB* balancer) {
  Admin* admin = new (std::nothrow)
      Admin("LoadB Basic", "provides load balancer service", balancer, balancer, {kLoadBCommands, kCommands});
  if (!admin) return nullptr;
  admin->AddRel(IID_IGXEventLogClient, IID_IGXEventLog, 0, "for error logging");
  admin->AddRel(IID_IGXEventMgrClient, IID_IGXEventMgr, 0, "for event synchronization");
  return admin;
}
