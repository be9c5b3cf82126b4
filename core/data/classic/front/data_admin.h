// GXDataModuleAdmin: the front end's administration object, "Module Data
// Basic". Its commands (buffers big-endian, as every administration buffer):
//
//   general   100  set the query path: ids 10 ("PATH" under "QUERY"), text form
//             110  read the query path, text form
//             140  statistics: 10 queries executed, 20 query objects alive,
//                  30 connections made, 40 connections alive, 50 drivers loaded
//   specific  510  the drivers of the order of trial: u16 length, u32 count,
//                  per driver u16 id, name, u16 configured priority, u16 DLM id
//             520  load drivers: inbuf u32 count, count × u16 id
//             530  the loaded drivers: u16 length, u32 count, per driver u32
//                  id, configured name
//
// Anything else goes to GXAdmin. A null list or context gives GXE_POINTER.
#pragma once

#include "gx/admin_commands.h"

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
