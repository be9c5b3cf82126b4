// The settings every statement of the driver keeps and reports (the
// drivers' shared record, with this driver's messages).
#pragma once

#include "jdbc/common/statement_settings.h"
#include "orcl2_module.h"

// Messages of the statements.
enum : uint32_t {
  GXM_ORCL2_FORWARDONLY = 0x802900D6,
  GXM_ORCL2_FETCHSIZE = 0x802900D7,
};

inline constexpr GXStatementSettingMessages kOrcl2SettingMessages{GXM_ORCL2_FORWARDONLY, GXM_ORCL2_FETCHSIZE,
                                                                  0x802900CA, false};

struct GXORCL2StatementSettings : GXStatementSettings {
  GXORCL2StatementSettings(int type, int concurrency) : GXStatementSettings(type, concurrency, kOrcl2SettingMessages) {}
};
