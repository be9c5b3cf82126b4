// The "REQ" settings of a request manager: one GXAdminSettings table over
// the rows below, which construction and the reload command (10) both read,
// and that the set and get commands (100, 110) address by id.
//
// The manager named "XAReqMgr" reads and writes its three limits below
// "ENG\<engine>\REQ\XAReqMgr"; the one named "UnboundedReqMgr" has no thread
// limit: after every load ThreadMin is 0, StepMax 200 and ThreadMax 2^31-1.
#pragma once

#include <atomic>
#include <cstdint>

#include "gx/admin_settings.h"

// The values in use. Handler threads read them while administration changes
// them; each is one 32-bit word. The table gives them their defaults.
struct GXReqSettings {
  std::atomic<int32_t> threadMin{0};
  std::atomic<int32_t> threadMax{0};
  std::atomic<int32_t> stepMax{0};
  std::atomic<int32_t> keepDuplicateFormValues{0};
};

// Ids of commands 100 and 110.
enum : uint16_t {
  GXREQ_SETTING_THREADMIN = 10,
  GXREQ_SETTING_THREADMAX = 20,
  GXREQ_SETTING_STEPMAX = 30,
};

inline constexpr char GXREQ_SETTINGS_PATH[] = "REQ";
constexpr int32_t GXREQ_UNBOUNDED_THREADMAX = 0x7FFFFFFF;

// In the order of GXReqSettings's values as GXMakeReqSettings binds them.
inline constexpr GXSettingRow kReqSettings[] = {
    {.path = GXREQ_SETTINGS_PATH, .name = "ThreadMax", .defaultValue = 64, .min = 0,
     .effect = GXSettingEffect::Set,
     .description = "most handler threads of a request manager (never below ThreadMin; XAReqMgr: below ENG\\<n>\\REQ\\XAReqMgr)",
     .adminId = GXREQ_SETTING_THREADMAX, .floorId = GXREQ_SETTING_THREADMIN, .special = true},
    {.path = GXREQ_SETTINGS_PATH, .name = "ThreadMin", .defaultValue = 8, .min = 0,
     .effect = GXSettingEffect::Set,
     .description = "handler threads a request manager starts and keeps (XAReqMgr: below ENG\\<n>\\REQ\\XAReqMgr)",
     .adminId = GXREQ_SETTING_THREADMIN, .special = true},
    {.path = GXREQ_SETTINGS_PATH, .name = "StepMax", .defaultValue = 200, .min = 0,
     .effect = GXSettingEffect::Set,
     .description = "most steps a request runs in one turn; one that reaches it ends failed (0x800B000B; XAReqMgr: its own key)",
     .adminId = GXREQ_SETTING_STEPMAX, .special = true},
    {.path = GXREQ_SETTINGS_PATH, .name = "KeepDuplicateFormValues", .defaultValue = 0,
     .effect = GXSettingEffect::Reload,
     .description = "nonzero: a request text value repeated with the same text is joined (\"red;red\") instead of dropped"},
};

// The commands of a manager's administration object besides 10, 100 and 110
// (req_mgr_admin.h).
inline constexpr GXCommandRow kReqCommands[] = {
    {140, false, "statistics",
     "20 requests created, 30 alive, 40 suspended, 50 waiting in the queue, 60 average request time (ms), 70 "
     "handler threads, 80 threads waiting in the queue, 200 client values dropped"},
};

// The table of the manager named `name` (null for the default manager) over
// `values`, not yet loaded.
GXAdminSettings GXMakeReqSettings(const char* name, GXReqSettings& values);
