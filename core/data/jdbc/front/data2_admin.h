// GXData2ModuleAdmin: the front end's administration object, "Module Data
// Basic": the rows below (buffers big-endian, as every administration
// buffer). Anything else goes to GXAdmin. A null list or context gives
// GXE_POINTER.
#pragma once

#include "gx/admin_commands.h"

inline constexpr GXCommandRow kData2Commands[] = {
    {GXADMIN_CMD_SET, false, "set", "set the query path: id 10 (QUERY\\PATH), text form"},
    {GXADMIN_CMD_GET, false, "get", "the query path, text form"},
    {GXADMIN_CMD_STATS, false, "statistics", "50 drivers loaded"},
    {510, true, "drivers",
     "the drivers in their order of trial: u16 length, u32 count, per driver u16 id, name, u16 configured "
     "PRIORITY, u16 module number, LIBRARY, u16 ENABLE"},
    {520, true, "load drivers", "inbuf: u32 count, count u16 ids"},
    {530, true, "loaded drivers", "u16 length, u32 count, per driver u32 id, NAME"},
    {550, true, "change driver",
     "inbuf: u16 id, LIBRARY, u16 ENABLE, u16 PRIORITY, stored below DAE2\\DRIVERS\\<id> (used after a restart)"},
};

class GXData2Module;

class GXData2ModuleAdmin final : public GXCommandAdmin<GXData2Module> {
 public:
  explicit GXData2ModuleAdmin(GXData2Module* module);

  HRESULT ExecuteCmd(unsigned long command, unsigned long flags, IGXValList* in, IGXValList* out,
                     IGXContext* context) override;

 private:
  ~GXData2ModuleAdmin() override = default;
};
