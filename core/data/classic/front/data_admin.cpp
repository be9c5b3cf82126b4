#include "data_admin.h"

#include <string>

#include "data_module.h"
#include "gx/admin_codec.h"
#include "gx/bigendian.h"
#include "gx/gds.h"
#include "gx/ptr.h"

namespace {

constexpr uint16_t kQueryPathId = 10;
constexpr const char* kQueryKey = "QUERY";
constexpr const char* kPathValue = "PATH";
constexpr size_t kPathReadSize = 256;

// The "outbuf" of a listing command, written from its sixth byte (after the
// u16 length and the u32 count).
struct Listing {
  GXPtr<IGXBuffer> buffer;
  uint8_t* data = nullptr;
  size_t size = 0;
};

void PutText(gx::be::Writer* body, const std::string& text) { body->bytes(text.c_str(), text.size() + 1); }

HRESULT OpenListing(IGXValList* in, Listing* listing) {
  HRESULT hr = GXAdminGetBuffer(in, GXADMIN_OUTBUF, listing->buffer.put());
  if (hr != GX_OK) return hr;
  listing->data = listing->buffer->GetAddress();
  listing->size = listing->data ? listing->buffer->GetSize() : 0;
  return listing->size < 6 ? GXE_NOTAVAILABLE : GX_OK;
}

HRESULT CloseListing(const Listing& listing, const gx::be::Writer& body, uint32_t count) {
  if (!body.ok()) return GXE_NOTAVAILABLE;
  const size_t length = body.written(listing.data + 2);  // the count and the entries
  if (length > 0xFFFF) return GXE_NOTAVAILABLE;
  gx::be::put16(listing.data, static_cast<uint16_t>(length));
  gx::be::put32(listing.data + 2, count);
  return GX_OK;
}

// The flag byte is not read: the path always goes to the configuration. A
// path longer than its readers hold is refused rather than stored cut short.
HRESULT SetQueryPath(GXDataModule&, IGXValList* in, IGXValList*, IGXContext* context) {
  uint8_t flag = 0;
  return GXAdminDecodeSetText(in, &flag, [context](uint16_t id, const std::string& text) -> HRESULT {
    if (id != kQueryPathId || text.size() >= kPathReadSize) return GXE_NOTAVAILABLE;
    return GXGDSCurrentSetString(context, kQueryKey, kPathValue, text.c_str());
  });
}

HRESULT GetQueryPath(GXDataModule&, IGXValList* in, IGXValList*, IGXContext* context) {
  uint8_t flag = 0;
  return GXAdminEncodeGetText(in, &flag, [context](uint16_t id, std::string* text) -> HRESULT {
    if (id != kQueryPathId) return GXE_NOTAVAILABLE;
    char path[kPathReadSize] = {};
    HRESULT hr = GXGDSCurrentGetString(context, kQueryKey, kPathValue, path, sizeof path, "");
    if (hr != GX_OK && hr != GXE_GDS_NOTFOUND) return hr;  // absent: the empty path
    *text = path;
    return GX_OK;
  });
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
  Listing listing;
  if (HRESULT hr = OpenListing(in, &listing); hr != GX_OK) return hr;
  gx::be::Writer body(listing.data + 6, listing.size - 6);
  const std::vector<unsigned long>& order = module.PriorityList();
  for (unsigned long id : order) {
    const int index = GXDriverIndex(id);
    body.u16(static_cast<uint16_t>(id));
    PutText(&body, index >= 0 ? GX_DA_SUPPORTED_DRIVER_NAMES[index] : "");
    body.u16(static_cast<uint16_t>(index >= 0 ? module.ConfiguredPriority(index) : 0));
    body.u16(index >= 0 ? GX_DA_SUPPORTED_DRIVER_DLMIDS[index] : 0);
  }
  return CloseListing(listing, body, static_cast<uint32_t>(order.size()));
}

HRESULT LoadDrivers(GXDataModule& module, IGXValList* in, IGXValList*, IGXContext*) {
  GXPtr<IGXBuffer> inbuf;
  if (HRESULT hr = GXAdminGetBuffer(in, GXADMIN_INBUF, inbuf.put()); hr != GX_OK) return hr;
  gx::be::Reader reader(inbuf->GetAddress(), inbuf->GetAddress() ? inbuf->GetSize() : 0);
  uint32_t count = 0;
  if (!reader.u32(count) || reader.remaining() < size_t{count} * 2) return GXE_NOTAVAILABLE;
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t id = 0;
    reader.u16(id);
    IGXModuleData* driver = nullptr;
    HRESULT hr = module.LoadDAD(1, 0, id, &driver);
    if (hr != GX_OK) return hr;
    if (!driver) return GX_OK;
    driver->Release();  // the cache keeps it
  }
  return GX_OK;
}

// Under the driver mutex (LoadedDrivers), so a driver being loaded at the
// same time is listed whole or not at all.
HRESULT ListLoadedDrivers(GXDataModule& module, IGXValList* in, IGXValList*, IGXContext*) {
  Listing listing;
  if (HRESULT hr = OpenListing(in, &listing); hr != GX_OK) return hr;
  gx::be::Writer body(listing.data + 6, listing.size - 6);
  const std::vector<GXLoadedDriver> loaded = module.LoadedDrivers();
  for (const GXLoadedDriver& driver : loaded) {
    body.u32(static_cast<uint32_t>(driver.id));
    PutText(&body, driver.name);
  }
  return CloseListing(listing, body, static_cast<uint32_t>(loaded.size()));
}

const GXCommandAdmin<GXDataModule>::Command kDataCommands[] = {
    // command          specific  pass on  handler
    {GXADMIN_CMD_SET,   false,    true,    &SetQueryPath},
    {GXADMIN_CMD_GET,   false,    true,    &GetQueryPath},
    {GXADMIN_CMD_STATS, false,    false,   &GetStatistics},
    {510,               true,     false,   &ListConfiguredDrivers},
    {520,               true,     false,   &LoadDrivers},
    {530,               true,     false,   &ListLoadedDrivers},
};

}  // namespace

GXDataModuleAdmin::GXDataModuleAdmin(GXDataModule* module)
    : GXCommandAdmin("Module Data Basic", "provides DAE services", static_cast<IGXModuleData*>(module), module,
                     kDataCommands) {}

HRESULT GXDataModuleAdmin::ExecuteCmd(unsigned long command, unsigned long flags, IGXValList* in, IGXValList* out,
                                      IGXContext* context) {
  if (!in || !out || !context) return GXE_POINTER;
  return GXCommandAdmin::ExecuteCmd(command, flags, in, out, context);
}

