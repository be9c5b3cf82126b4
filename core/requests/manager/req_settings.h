// The "REQ" settings of a request manager: one GXAdminSettings table that
// construction and the reload command (10) both read, and that the set and
// get commands (100, 110) address by id.
//
//   id  value name                default  bounds           read from
//   20  ThreadMax                 64       0 .. 2^31-1      REQ, or the XA manager's own path;
//                                                           never below ThreadMin
//   10  ThreadMin                 8        0 .. 2^31-1      REQ, or the XA manager's own path
//   30  StepMax                   200      0 .. 2^31-1      REQ, or the XA manager's own path
//   -   KeepDuplicateFormValues   0        any              REQ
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

// The table of the manager named `name` (null for the default manager) over
// `values`, not yet loaded.
GXAdminSettings GXMakeReqSettings(const char* name, GXReqSettings& values);
