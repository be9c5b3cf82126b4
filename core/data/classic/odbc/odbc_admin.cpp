/*
 * Answers administration commands for the ODBC module, reading and writing its settings in the
 * configuration and reporting its counters. ExecuteCmd holds the owner, then picks the handler;
 * the codec functions walk the request list and call back once per id. Set and Get finish in the
 * base class, while Stats answers alone.
 */
#include "odbc_admin.h"

#include <string>

#include "gx/admin_codec.h"
#include "gx/gds.h"
#include "odbc_module.h"

namespace {

// Null marks an id outside the table, such as 35; the Set and Get callbacks answer it with
// GXE_NOTAVAILABLE.
const char* SettingName(uint16_t id) {
  for (const GXDSODBCAdminSetting& s : GX_ODBC_ADMIN_SETTINGS)
    if (s.id == id) return s.name;
  return nullptr;
}

}  // namespace

GXDSODBCModuleAdmin::GXDSODBCModuleAdmin(GXDSODBCModule* module, IGXObject* owner)
    : GXAdmin("Module ODBC Data Basic", "provides ODBC DAD services", owner, nullptr), m_module(module) {}

void GXDSODBCModuleAdmin::Reload() {
  // Both configuration reads come before the cleaner is started, so it starts after the new values
  // are in.
  m_module->ReadConfigParams();
  m_module->ReadConfigParamsRM();
  m_module->StartCacheCleaner();
}

HRESULT GXDSODBCModuleAdmin::ExecuteCmd(unsigned long command, unsigned long flags, IGXValList* in, IGXValList* out,
                                        IGXContext* context) {
  if (!in || !out || !context) return GXE_NOTAVAILABLE;
  GXPtr<IGXObject> owner = HoldOwner();  // the module stays for the call
  if (!owner) return GXE_NOTAVAILABLE;
  // With the specific flag only the reload is handled here: a set command carrying it goes to the
  // base class and never reaches Set.
  if (flags & GXADMIN_FLAG_SPECIFIC) {
    if (command != GXADMIN_CMD_RELOAD) return GXAdmin::ExecuteCmd(command, flags, in, out, context);
    Reload();
    return GX_OK;
  }
  switch (command) {
    case GXADMIN_CMD_SET: return Set(flags, in, out, context);
    case GXADMIN_CMD_GET: return Get(flags, in, out, context);
    case GXADMIN_CMD_STATS: return Stats(in);
    default: return GXAdmin::ExecuteCmd(command, flags, in, out, context);
  }
}

HRESULT GXDSODBCModuleAdmin::Set(unsigned long flags, IGXValList* in, IGXValList* out, IGXContext* context) {
  uint8_t apply = 0;
  const HRESULT hr = GXAdminDecodeSet(in, &apply, [&](uint16_t id, int32_t value) -> HRESULT {
    const char* name = SettingName(id);
    if (!name) return GXE_NOTAVAILABLE;
    if (id == 10 || id == 20) m_module->SendThreadLimit(context, id, static_cast<uint32_t>(value));
    if (id == 130) m_module->FirstBlock().giveUpTime = static_cast<uint32_t>(value);
    // The first failed write ends the loop, and drivers written before it keep the new value. A
    // driver named X is written below DAE\X.
    for (const GXDSODBCSupportedDriver& driver : GX_ODBC_SUPPORTED_DRIVERS) {
      const std::string path = std::string("DAE\\") + driver.name;
      if (HRESULT w = GXGDSCurrentSetLong(context, path.c_str(), name, static_cast<uint32_t>(value)); w != GX_OK)
        return w;
    }
    return GX_OK;
  });
  // After a failure there is neither a reload nor a call to the base class, though values already
  // written stay.
  if (hr != GX_OK) return hr;
  if (apply == 0) Reload();
  return GXAdmin::ExecuteCmd(GXADMIN_CMD_SET, flags, in, out, context);
}

HRESULT GXDSODBCModuleAdmin::Get(unsigned long flags, IGXValList* in, IGXValList* out, IGXContext* context) {
  uint8_t flag = 0;
  const HRESULT hr = GXAdminEncodeGet(in, &flag, [&](uint16_t id, int32_t* value) -> HRESULT {
    const char* name = SettingName(id);
    if (!name) return GXE_NOTAVAILABLE;
    unsigned long read = 0;
    if (HRESULT r = GXGDSCurrentGetLong(context, "DAE\\ODBC", name, &read, 0); r != GX_OK) return r;
    *value = static_cast<int32_t>(read);
    return GX_OK;
  });
  if (hr != GX_OK) return hr;
  return GXAdmin::ExecuteCmd(GXADMIN_CMD_GET, flags, in, out, context);
}

HRESULT GXDSODBCModuleAdmin::Stats(IGXValList* in) {
  // The counters are loaded one by one while the driver runs, so the numbers of one answer need
  // not belong to the same instant.
  GXDSODBCStats& stats = m_module->Stats();
  return GXAdminEncodeStats(in, [&](uint16_t id, int32_t* value) -> HRESULT {
    switch (id) {
      case 10: *value = static_cast<int32_t>(stats.queriesRun.load()); return GX_OK;
      case 20: *value = static_cast<int32_t>(stats.preparedExecutions.load()); return GX_OK;
      case 30: *value = static_cast<int32_t>(stats.connectionsMade.load()); return GX_OK;
      case 40: *value = static_cast<int32_t>(stats.connectionsOpen.load()); return GX_OK;
      default: return GXE_NOTAVAILABLE;
    }
  });
}
