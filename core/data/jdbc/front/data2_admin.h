// GXData2ModuleAdmin: the front end's administration object, "Module Data
// Basic". Its commands (buffers big-endian, as every administration buffer):
//
//   general   100  set the query path: id 10 ("PATH" under "QUERY"), text form
//             110  read the query path, text form
//             140  statistics: 50 drivers loaded
//   specific  510  the drivers of the order of trial: u16 length, u32 count,
//                  per driver u16 id, name, u16 configured PRIORITY, u16
//                  module number, LIBRARY, u16 ENABLE
//             520  load drivers: inbuf u32 count, count × u16 id
//             530  the loaded drivers: u16 length, u32 count, per driver u32
//                  id, NAME
//             550  change a driver's configuration: inbuf u16 id, LIBRARY,
//                  u16 ENABLE, u16 PRIORITY, stored under DAE2\DRIVERS\<id>
//                  in this order (the front end uses them after a restart)
//
// Anything else goes to GXAdmin. A null list or context gives GXE_POINTER.
#pragma once

#include "gx/admin_commands.h"

class GXData2Module;

class GXData2ModuleAdmin final : public GXCommandAdmin<GXData2Module> {
 public:
  explicit GXData2ModuleAdmin(GXData2Module* module);

  HRESULT ExecuteCmd(unsigned long command, unsigned long flags, IGXValList* in, IGXValList* out,
                     IGXContext* context) override;

 private:
  ~GXData2ModuleAdmin() override = default;
};
