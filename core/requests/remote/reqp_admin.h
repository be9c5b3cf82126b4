// The remote module's administration object: the REQP settings, and
//
//   140 (general)  statistic 10: the number of peer engines with a proxy manager
//   510 (specific) outbuf: u16 L = 4 + 8n, u32 n, n × (u32 address, u32 port);
//                  only the records that fit the outbuf are written
#pragma once

#include "gx/admin.h"
#include "gx/admin_settings.h"

class GXReqPModule;

namespace gx::reqp {

inline constexpr uint16_t kStatManagers = 10;
inline constexpr unsigned long kCmdEngines = 510;

// Null when memory runs out.
GXAdmin* MakeReqPAdmin(GXReqPModule* module, const GXAdminSettings* settings);

}  // namespace gx::reqp
