// GXDataModuleAdmin: the front end's administration object, "Module Data
// Basic": the rows below (buffers big-endian, as every administration
// buffer). Anything else goes to GXAdmin. A null list or context gives
// GXE_POINTER.
#pragma once

#include "gx/admin_commands.h"

inline constexpr GXCommandRow kDataCommands[] = {
    {GXADMIN_CMD_SET, false, "set", "set the query path: id 10 (QUERY\\PATH), text form"},
    {GXADMIN_CMD_GET, false, "get", "the query path, text form"},
    {GXADMIN_CMD_STATS, false, "statistics",
     "10 queries executed, 20 query objects alive, 30 connections made, 40 connections alive, 50 drivers loaded"},
    {510, true, "drivers",
     "the drivers in their order of trial: u16 length, u32 count, per driver u16 id, name, u16 configured "
     "priority, u16 DLM id"},
    {520, true, "load drivers", "inbuf: u32 count, count u16 ids"},
    {530, true, "loaded drivers", "u16 length, u32 count, per driver u32 id, configured name"},
};

class GXDataModule;

class GXDataModuleAdmin final : public GXCommandAdmin<GXDataModule> {
 public:
  explicit GXDataModuleAdmin(GXDataModule* module);

  // Null lists or context: GXE_POINTER; the rest as GXCommandAdmin.
  HRESULT ExecuteCmd(unsigned long command, unsigned long flags, IGXValList* in, IGXValList* out,
                     IGXContext* context) override;

 private:
  ~GXDataModuleAdmin() override = default;
};
