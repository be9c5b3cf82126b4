#include "data2_admin.h"

#include <string>

#include "data2_module.h"
#include "front_kit/front_admin.h"
#include "gx/admin.h"
#include "gx/admin_codec.h"
#include "gx/gds.h"
#include "gx/log_args.h"

namespace {

constexpr uint16_t kLoadedDriversStat = 50;

HRESULT SetQueryPath(GXData2Module&, IGXValList* in, IGXValList*, IGXContext* context) {
  return GXFrontSetQueryPath(in, context);
}

HRESULT GetQueryPath(GXData2Module&, IGXValList* in, IGXValList*, IGXContext* context) {
  return GXFrontGetQueryPath(in, context);
}

HRESULT GetStatistics(GXData2Module& module, IGXValList* in, IGXValList*, IGXContext*) {
  return GXAdminEncodeStats(in, [&](uint16_t id, int32_t* value) -> HRESULT {
    if (id != kLoadedDriversStat) return GXE_NOTAVAILABLE;
    *value = static_cast<int32_t>(module.LoadedCount());
    return GX_OK;
  });
}

HRESULT ListConfiguredDrivers(GXData2Module& module, IGXValList* in, IGXValList*, IGXContext*) {
  GXFrontListing listing;
  if (HRESULT hr = listing.Open(in); hr != GX_OK) return hr;
  const GXDriverTable& drivers = module.Drivers();
  for (unsigned long id : drivers.order) {
    const int index = GXDriverIndex(id);
    const GXDriverConfig* config = index >= 0 ? &drivers.drivers[index] : nullptr;
    listing.Body().u16(static_cast<uint16_t>(id));
    listing.Text(index >= 0 ? GX_JDBC_SUPPORTED_DRIVER_NAMES[index] : "");
    listing.Body().u16(static_cast<uint16_t>(config ? config->priority : 0));
    listing.Body().u16(index >= 0 ? GX_DA_SUPPORTED_DRIVER_DLMIDS[index] : 0);
    listing.Text(config ? config->library : "");
    listing.Body().u16(static_cast<uint16_t>(config ? config->enable : 0));
  }
  return listing.Close(static_cast<uint32_t>(drivers.order.size()));
}

HRESULT LoadDrivers(GXData2Module& module, IGXValList* in, IGXValList*, IGXContext*) {
  return GXFrontLoadDrivers(in, [&module](uint16_t id, bool* loaded) {
    IGXData2Module* driver = nullptr;
    HRESULT hr = module.LoadDAD(1, 0, id, &driver);
    *loaded = driver != nullptr;
    if (driver) driver->Release();  // the front end keeps it
    return hr;
  });
}

HRESULT ListLoadedDrivers(GXData2Module& module, IGXValList* in, IGXValList*, IGXContext*) {
  return GXFrontListLoaded(in, module.LoadedDrivers());
}

HRESULT ChangeDriver(GXData2Module& module, IGXValList* in, IGXValList*, IGXContext* context) {
  GXPtr<IGXBuffer> inbuf;
  if (HRESULT hr = GXAdminGetBuffer(in, GXADMIN_INBUF, inbuf.put()); hr != GX_OK) return hr;
  gx::be::Reader reader(inbuf->GetAddress(), inbuf->GetAddress() ? inbuf->GetSize() : 0);
  uint16_t id = 0, enable = 0, priority = 0;
  std::string library;
  if (!reader.u16(id) || !GXFrontReadText(&reader, &library) || !reader.u16(enable) || !reader.u16(priority))
    return GXE_NOTAVAILABLE;
  const std::string key = GXDriverKey(GX_DA2_ROOT, id);
  if (GXGDSCurrentSetString(context, key.c_str(), "LIBRARY", library.c_str()) != GX_OK ||
      GXGDSCurrentSetLong(context, key.c_str(), "ENABLE", enable) != GX_OK ||
      GXGDSCurrentSetLong(context, key.c_str(), "PRIORITY", priority) != GX_OK) {
    GXPtr<IGXEventLog> log = module.EventLog();
    GXLogMsg(log.get(), module.MsgDB(), GXM_DA2_CONFIGSTORE, GX_SEV_ERROR, 1);
    return GXE_NOTAVAILABLE;
  }
  return GX_OK;
}

constexpr GXCommandAdmin<GXData2Module>::Command kData2Handlers[] = {
    // command          specific  pass on  handler
    {GXADMIN_CMD_SET, false, true, &SetQueryPath},
    {GXADMIN_CMD_GET, false, true, &GetQueryPath},
    {GXADMIN_CMD_STATS, false, false, &GetStatistics},
    {510, true, false, &ListConfiguredDrivers},
    {520, true, false, &LoadDrivers},
    {530, true, false, &ListLoadedDrivers},
    {550, true, false, &ChangeDriver},
};

}  // namespace

GXData2ModuleAdmin::GXData2ModuleAdmin(GXData2Module* module)
    : GXCommandAdmin("Module Data Basic", "provides DAE services", static_cast<IGXData2Module*>(module), module,
                     {kData2Commands, kData2Handlers}) {}

HRESULT GXData2ModuleAdmin::ExecuteCmd(unsigned long command, unsigned long flags, IGXValList* in, IGXValList* out,
                                       IGXContext* context) {
  if (!in || !out || !context) return GXE_POINTER;
  return GXCommandAdmin::ExecuteCmd(command, flags, in, out, context);
}
