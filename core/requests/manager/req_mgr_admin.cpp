// The request manager's administration commands.
#include "req_mgr_admin.h"

#include "gx/admin_codec.h"
#include "req_mgr.h"
#include "req_settings.h"

namespace {

HRESULT Statistics(GXReqMgr& manager, IGXValList* in, IGXValList*, IGXContext*) {
  return GXAdminEncodeStats(in, [&manager](uint16_t id, int32_t* value) {
    return GXReqMgrStatistic(manager, id, value);
  });
}

constexpr GXReqMgrAdmin::Command kCommands[] = {
    // command            specific  pass on  handler
    {GXADMIN_CMD_STATS, false, false, &Statistics},
};

}  // namespace

GXReqMgrAdmin::Commands GXReqMgrCommands() { return {kReqCommands, kCommands}; }
