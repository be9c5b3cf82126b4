// GXReqMgrAdmin: reload, set, get and statistics of a request manager.
#include "req_mgr_admin.h"

#include "gx/admin_codec.h"
#include "gx/value.h"
#include "req_mgr.h"

// The columns are the command id, whether GXADMIN_FLAG_SPECIFIC must be set, whether the base
// class finishes the command, and the handler.
const GXReqMgrAdmin::Command GXReqMgrAdmin::kCommands[] = {
    {GXADMIN_CMD_RELOAD, true, false, &GXReqMgrAdmin::Reload},
    {GXADMIN_CMD_SET, false, true, &GXReqMgrAdmin::SetValues},
    {GXADMIN_CMD_GET, false, true, &GXReqMgrAdmin::GetValues},
    {GXADMIN_CMD_STATS, false, false, &GXReqMgrAdmin::Statistics},
};

GXReqMgrAdmin::GXReqMgrAdmin(GXReqMgr* manager)
    : GXAdmin("Request Manager Basic", "request manager service", manager, nullptr),
      m_manager(manager) {}

HRESULT GXReqMgrAdmin::ExecuteCmd(unsigned long command, unsigned long flags, IGXValList* in,
                                  IGXValList* out, IGXContext* context) {
  // Checked before m_manager is used, which is valid only while there is an owner.
  if (!in || !out || !context || !Owner()) return GXE_NOTAVAILABLE;
  const bool specific = (flags & GXADMIN_FLAG_SPECIFIC) != 0;
  for (const Command& c : kCommands) {
    // Id and flag must both match: a reload without the specific flag finds no row and goes to the
    // base class.
    if (c.id != command || c.specific != specific) continue;
    HRESULT hr = (this->*c.run)(*m_manager, in, context);
    if (hr != GX_OK || !c.passOn) return hr;
    break;
  }
  return GXAdmin::ExecuteCmd(command, flags, in, out, context);
}

HRESULT GXReqMgrAdmin::Reload(GXReqMgr& manager, IGXValList*, IGXContext* context) {
  manager.SettingsTable().Load(context);
  return GX_OK;
}

namespace {

// Only the presence of the scope value counts; its type and content are not looked at.
bool HasScope(IGXValList* in) {
  uint16_t type = 0;
  GXVALUE value{};
  return GXGetValList(in, GXADMIN_SCOPE, &type, &value) == GX_OK;
}

}  // namespace

HRESULT GXReqMgrAdmin::SetValues(GXReqMgr& manager, IGXValList* in, IGXContext* context) {
  const GXReqSettingsTable& table = manager.SettingsTable();
  const bool scope = HasScope(in);
  uint8_t flag = 0;
  // The lambda reads `flag` by reference, as the decoder has set it. With 0 a value is first
  // persisted and then applied, so a failed write leaves the running setting alone; with another
  // flag only the running setting changes.
  return GXAdminDecodeSet(in, &flag, [&](uint16_t id, int32_t value) -> HRESULT {
    const GXReqSettingRow* row = GXReqSettingsTable::Find(id);
    if (!row) return GXE_NOTAVAILABLE;
    if (flag == 0) {
      HRESULT hr = table.Persist(context, *row, value, scope);
      if (hr != GX_OK) return hr;
    }
    table.Apply(*row, value);
    return GX_OK;
  });
}

HRESULT GXReqMgrAdmin::GetValues(GXReqMgr& manager, IGXValList* in, IGXContext* context) {
  const GXReqSettingsTable& table = manager.SettingsTable();
  uint8_t flag = 0;
  return GXAdminEncodeGet(in, &flag, [&](uint16_t id, int32_t* value) -> HRESULT {
    const GXReqSettingRow* row = GXReqSettingsTable::Find(id);
    if (!row) return GXE_NOTAVAILABLE;
    // Flag 0 reads what is configured, another flag what the manager is running with; the two
    // differ after a set that was not persisted.
    if (flag == 0) return table.ReadConfigured(context, *row, value);
    *value = (manager.Settings().*row->field).load();
    return GX_OK;
  });
}

HRESULT GXReqMgrAdmin::Statistics(GXReqMgr& manager, IGXValList* in, IGXContext*) {
  // An id that GXReqMgrStatistic does not know comes back as GXE_NOTAVAILABLE.
  return GXAdminEncodeStats(in, [&manager](uint16_t id, int32_t* value) {
    return GXReqMgrStatistic(manager, id, value);
  });
}
