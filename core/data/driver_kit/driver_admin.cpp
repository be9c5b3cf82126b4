/*
 * Runs a driver's administration commands by translating ids in a value list into rows of the
 * driver's settings table, and then into configuration reads and writes or calls on the host
 * module. ExecuteCmd is the entry point: it holds the owner for the whole call and picks the
 * handler. Set and Get finish in the base class's ExecuteCmd once their own pass succeeds, while
 * Stats answers alone from the host's live counters.
 */
#include "driver_admin.h"

#include "gx/admin_codec.h"
#include "gx/gds.h"

// Keeps a reference to `spec`, not a copy, so the spec must outlive this object.
GXDriverAdmin::GXDriverAdmin(const GXDriverAdminSpec& spec, GXDriverAdminHost* host, IGXObject* owner)
    : GXAdmin(spec.name, spec.description, owner, nullptr), m_spec(spec), m_host(host) {}

HRESULT GXDriverAdmin::ExecuteCmd(unsigned long command, unsigned long flags, IGXValList* in, IGXValList* out,
                                  IGXContext* context) {
  if (!in || !out || !context) return GXE_NOTAVAILABLE;
  // m_host is a plain pointer, so it is used only while this reference is held; a null owner ends
  // the command before any host call.
  GXPtr<IGXObject> owner = HoldOwner();  // the module stays for the call
  if (!owner) return GXE_NOTAVAILABLE;
  if (flags & GXADMIN_FLAG_SPECIFIC) {
    if (command != GXADMIN_CMD_RELOAD) return GXAdmin::ExecuteCmd(command, flags, in, out, context);
    m_host->AdminReload();
    return GX_OK;
  }
  switch (command) {
    case GXADMIN_CMD_SET: return Set(flags, in, out, context);
    case GXADMIN_CMD_GET: return Get(flags, in, out, context);
    case GXADMIN_CMD_STATS: return Stats(in);
    default: return GXAdmin::ExecuteCmd(command, flags, in, out, context);
  }
}

HRESULT GXDriverAdmin::Set(unsigned long flags, IGXValList* in, IGXValList* out, IGXContext* context) {
  uint8_t apply = 0;
  const HRESULT hr = GXAdminDecodeSet(in, &apply, [&](uint16_t id, int32_t value) -> HRESULT {
    const GXDriverSetting* row = GXDriverFindSetting(m_spec.settings, id);
    if (!row) return GXE_NOTAVAILABLE;
    // The signed value is carried as its 32-bit pattern: -1 is written as 4294967295, and Get's
    // cast turns it back into -1.
    const uint32_t v = static_cast<uint32_t>(value);
    // The host gets the value before it is written, so a write that fails below does not undo the
    // change in use.
    if (row->slot == kDriverThreads) m_host->AdminThreadLimit(context, id, v);
    if (row->slot == kDriverGiveUp) m_host->AdminGiveUpTime(v);
    if (row->slot == kDriverFixed) return GX_OK;
    // Stops at the first path that fails; paths before it keep the new value and later ones the
    // old.
    for (const char* path : m_spec.paths)
      if (HRESULT w = GXGDSCurrentSetLong(context, path, row->name, v); w != GX_OK) return w;
    return GX_OK;
  });
  if (hr != GX_OK) return hr;
  if (apply == 0) m_host->AdminReload();
  return GXAdmin::ExecuteCmd(GXADMIN_CMD_SET, flags, in, out, context);
}

HRESULT GXDriverAdmin::Get(unsigned long flags, IGXValList* in, IGXValList* out, IGXContext* context) {
  uint8_t flag = 0;
  const HRESULT hr = GXAdminEncodeGet(in, &flag, [&](uint16_t id, int32_t* value) -> HRESULT {
    const GXDriverSetting* row = GXDriverFindSetting(m_spec.settings, id);
    // Without a key path even a fixed row is refused, though its default needs no read.
    if (!row || m_spec.paths.empty()) return GXE_NOTAVAILABLE;
    if (row->slot == kDriverFixed) {
      *value = static_cast<int32_t>(row->defaultValue);
      return GX_OK;
    }
    unsigned long read = 0;
    if (HRESULT r = GXGDSCurrentGetLong(context, m_spec.paths[0], row->name, &read, 0); r != GX_OK) return r;
    *value = static_cast<int32_t>(read);
    return GX_OK;
  });
  if (hr != GX_OK) return hr;
  return GXAdmin::ExecuteCmd(GXADMIN_CMD_GET, flags, in, out, context);
}

HRESULT GXDriverAdmin::Stats(IGXValList* in) {
  GXDriverStats& stats = m_host->AdminStats();
  return GXAdminEncodeStats(in, [&](uint16_t id, int32_t* value) -> HRESULT {
    switch (id) {
      // Each counter is loaded separately, so the figures of one reply need not belong to the same
      // instant.
      case 10: *value = static_cast<int32_t>(stats.queriesRun.load()); return GX_OK;
      case 20: *value = static_cast<int32_t>(stats.preparedExecutions.load()); return GX_OK;
      case 30: *value = static_cast<int32_t>(stats.connectionsMade.load()); return GX_OK;
      case 40: *value = static_cast<int32_t>(stats.connectionsOpen.load()); return GX_OK;
      default: return GXE_NOTAVAILABLE;
    }
  });
}
