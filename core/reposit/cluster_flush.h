// The seam through which the cache passes purges of one AppLogic on to the
// other servers that run it (each server keeps its own cache). The cache
// calls GlobalCacheFlush after a local PurgeEntry, RemoveACacheEntry or
// DeleteEntry while its flush flag is set; GlobalCacheFlush hands the command
// to the sender installed, if any. Without one, purges stay local.
#pragma once

#include "gx/types.h"
#include "gx/value.h"

// The administration commands that a purge is passed on as.
enum : unsigned long {
  GX_REPOSIT_CMD_PURGE = 510,         // drop every result of every AppLogic
  GX_REPOSIT_CMD_REFRESH = 520,       // drop expired results now
  GX_REPOSIT_CMD_PURGE_ENTRY = 530,   // drop every result of one AppLogic
  GX_REPOSIT_CMD_REMOVE_RESULT = 531, // drop one AppLogic's result for given input values
  GX_REPOSIT_CMD_DELETE_ENTRY = 540,  // delete one AppLogic's entry with its results
};

class GXRepositFlushSender {
 public:
  virtual ~GXRepositFlushSender() = default;
  // Sends the command for the class id (and, for 531, the input values) to
  // every other server listed for it; the code of the last step.
  virtual HRESULT Send(unsigned long command, const GUID& classId, IGXValList* inputs) = 0;
};
