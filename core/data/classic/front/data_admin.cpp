#include "data_admin.h"

#include <string>

#include "data_module.h"
#include "front_kit/front_admin.h"
#include "gx/admin.h"
#include "gx/admin_codec.h"

namespace {

HRESULT SetQueryPath(GXDataModule&, IGXValList* in, IGXValList*, IGXContext* context) {
  return GXFrontSetQueryPath(in, context);
}

HRESULT GetQueryPath(GXDataModule&, IGXValList* in, IGXValList*, IGXContext* context) {
  return GXFrontGetQueryPath(in, context);
}

HRESULT GetStatistics(GXDataModule& module, IGXValList* in, IGXValList*, IGXContext*) {
  GXDataStats& stats = module.Stats();
  return GXAdminEncodeStats(in, [&](uint16_t id, int32_t* value) -> HRESULT {
    switch (id) {
      case 10: *value = static_cast<int32_t>(stats.queriesExecuted.load()); break;
      case 20: *value = static_cast<int32_t>(stats.queriesAlive.load()); break;
      case 30: *value = static_cast<int32_t>(stats.connectionsMade.load()); break;
      case 40: *value = static_cast<int32_t>(stats.connectionsAlive.load()); break;
      case 50: *value = static_cast<int32_t>(module.LoadedCount()); break;
      default: return GXE_NOTAVAILABLE;
    }
    return GX_OK;
  });
}

HRESULT ListConfiguredDrivers(GXDataModule& module, IGXValList* in, IGXValList*, IGXContext*) {
  GXFrontListing listing;
  if (HRESULT hr = listing.Open(in); hr != GX_OK) return hr;
  const std::vector<unsigned long>& order = module.PriorityList();
  for (unsigned long id : order) {
    const int index = GXDriverIndex(id);
    listing.Body().u16(static_cast<uint16_t>(id));
    listing.Text(index >= 0 ? GX_DA_SUPPORTED_DRIVER_NAMES[index] : "");
    listing.Body().u16(static_cast<uint16_t>(index >= 0 ? module.ConfiguredPriority(index) : 0));
    listing.Body().u16(index >= 0 ? GX_DA_SUPPORTED_DRIVER_DLMIDS[index] : 0);
  }
  return listing.Close(static_cast<uint32_t>(order.size()));
}

HRESULT LoadDrivers(GXDataModule& module, IGXValList* in, IGXValList*, IGXContext*) {
  return GXFrontLoadDrivers(in, [&module](uint16_t id, bool* loaded) {
    IGXModuleData* driver = nullptr;
    HRESULT hr = module.LoadDAD(1, 0, id, &driver);
    *loaded = driver != nullptr;
    if (driver) driver->Release();  // the front end keeps it
    return hr;
  });
}

// Taken under the loading lock, so a driver being loaded at the same time is
// listed whole or not at all.
HRESULT ListLoadedDrivers(GXDataModule& module, IGXValList* in, IGXValList*, IGXContext*) {
  return GXFrontListLoaded(in, module.LoadedDrivers());
}

constexpr GXCommandAdmin<GXDataModule>::Command kDataHandlers[] = {
    // command          specific  pass on  handler
    {GXADMIN_CMD_SET, false, true, &SetQueryPath},
    {GXADMIN_CMD_GET, false, true, &GetQueryPath},
    {GXADMIN_CMD_STATS, false, false, &GetStatistics},
    {510, true, false, &ListConfiguredDrivers},
    {520, true, false, &LoadDrivers},
    {530, true, false, &ListLoadedDrivers},
};

}  // namespace

GXDataModuleAdmin::GXDataModuleAdmin(GXDataModule* module)
    : GXCommandAdmin("Module Data Basic", "provides DAE services", static_cast<IGXModuleData*>(module), module,
                     {kDataCommands, kDataHandlers}) {}

HRESULT GXDataModuleAdmin::ExecuteCmd(unsigned long command, unsigned long flags, IGXValList* in, IGXValList* out,
                                      IGXContext* context) {
  if (!in || !out || !context) return GXE_POINTER;
  return GXCommandAdmin::ExecuteCmd(command, flags, in, out, context);
}

