// The administration object of a request manager: a GXCommandAdmin over the
// manager's settings table (req_settings.h: reload 10, set 100, get 110) and
// one command of its own:
//
//   command  flags     does
//   140      general   statistics (req_mgr_stats.cpp)
#pragma once

#include <cstdint>
#include <span>

#include "gx/admin_commands.h"

class GXReqMgr;
using GXReqMgrAdmin = GXCommandAdmin<GXReqMgr>;

// The manager's own commands.
GXReqMgrAdmin::Commands GXReqMgrCommands();

// Statistic 60: total request time / (created − alive), dividing by 1 when
// no request has ended; the low 32 bits.
int32_t ComputeAvgReqTime(const GXReqMgr* manager);
// The value of one statistic id; GXE_NOTAVAILABLE for an unknown id.
HRESULT GXReqMgrStatistic(GXReqMgr& manager, uint16_t id, int32_t* value);
