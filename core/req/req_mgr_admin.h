// GXReqMgrAdmin: the administration object of a request manager. Its
// commands are one table (req_mgr_admin.cpp):
//
//   command  flags     does
//   10       specific  reload the settings from the configuration directory
//   100      general   set ThreadMin (10), ThreadMax (20), StepMax (30)
//   110      general   read them
//   140      general   statistics (req_mgr_stats.cpp)
#pragma once

#include <cstdint>

#include "gx/admin.h"
#include "gx/module_glue.h"

class GXReqMgr;

class GXReqMgrAdmin final : public GXAdmin {
 public:
  explicit GXReqMgrAdmin(GXReqMgr* manager);

  HRESULT ExecuteCmd(unsigned long command, unsigned long flags, IGXValList* in, IGXValList* out,
                     IGXContext* context) override;

 private:
  ~GXReqMgrAdmin() override = default;

  // Each handler returns its result; `passOn` asks for the base class's
  // ExecuteCmd to finish the command.
  struct Command {
    unsigned long id;
    bool specific;  // GXADMIN_FLAG_SPECIFIC set
    bool passOn;
    HRESULT (GXReqMgrAdmin::*run)(GXReqMgr& manager, IGXValList* in, IGXContext* context);
  };
  static const Command kCommands[];

  HRESULT Reload(GXReqMgr& manager, IGXValList* in, IGXContext* context);
  HRESULT SetValues(GXReqMgr& manager, IGXValList* in, IGXContext* context);
  HRESULT GetValues(GXReqMgr& manager, IGXValList* in, IGXContext* context);
  HRESULT Statistics(GXReqMgr& manager, IGXValList* in, IGXContext* context);

  GXReqMgr* m_manager;  // valid while Owner() is set
  GXDllLock m_lock;
};

// Statistic 60: total request time / (created − alive), dividing by 1 when
// no request has ended; the low 32 bits.
int32_t ComputeAvgReqTime(const GXReqMgr* manager);
// The value of one statistic id; GXE_NOTAVAILABLE for an unknown id.
HRESULT GXReqMgrStatistic(GXReqMgr& manager, uint16_t id, int32_t* value);
