#include "reqp_admin.h"

#include <new>

#include "gx/admin_codec.h"
#include "gx/admin_commands.h"
#include "gx/bigendian.h"
#include "reqp_module.h"

namespace gx::reqp {

namespace {

HRESULT Statistics(GXReqPModule& module, IGXValList* in, IGXValList*, IGXContext*) {
  return GXAdminEncodeStats(in, [&module](uint16_t id, int32_t* value) -> HRESULT {
    if (id != kStatManagers) return GXE_NOTAVAILABLE;
    *value = static_cast<int32_t>(module.ManagerCount());
    return GX_OK;
  });
}

HRESULT Engines(GXReqPModule& module, IGXValList* in, IGXValList*, IGXContext*) {
  GXPtr<IGXBuffer> out;
  if (HRESULT hr = GXAdminGetBuffer(in, GXADMIN_OUTBUF, out.put()); hr != GX_OK) return hr;
  uint8_t* at = out->GetAddress();
  const size_t size = out->GetSize();
  if (!at) return GX_OK;
  if (size < 6) return GXE_NOTAVAILABLE;
  uint32_t n = 0;
  module.ForEachManager([&](uint32_t address, uint16_t port) {
    size_t offset = 6 + 8 * size_t{n};
    if (offset + 8 > size) return;  // the outbuf is full: the rest is left out
    be::put32(at + offset, address);
    be::put32(at + offset + 4, port);
    ++n;
  });
  be::put16(at, static_cast<uint16_t>(4 + 8 * n));
  be::put32(at + 2, n);
  return GX_OK;
}

constexpr GXCommandAdmin<GXReqPModule>::Command kCommands[] = {
    // command          specific  pass on  handler
    {GXADMIN_CMD_STATS, false, false, &Statistics},
    {kCmdEngines, true, false, &Engines},
};

}  // namespace

GXAdmin* MakeReqPAdmin(GXReqPModule* module, const GXAdminSettings* settings) {
  auto* admin = new (std::nothrow) GXCommandAdmin<GXReqPModule>(
      "Module Request Remote Basic", "provides remote request manager services",
      static_cast<IGXModuleReqRemote*>(module), module, {kReqPCommands, kCommands}, settings);
  if (admin) {
    admin->AddRel(IID_IGXConnMgrClient, IID_IGXConnMgr, 0, "for contacting remote servers");
    admin->AddRel(IID_IGXEventLogClient, IID_IGXEventLog, 0, "for error logging");
  }
  return admin;
}

}  // namespace gx::reqp
