/*
 * Creates numbered transactions and answers the statistics command from the module's atomic
 * counters. CreateTrans draws a number and builds a GXTransCoord, which then reports back to the
 * counters as it lives and ends. Statistics reads them through Statistic, one id at a time.
 */
#include "trans_module.h"

#include <new>

#include "gx/admin_codec.h"
#include "gx/admin_commands.h"
#include "trans_coord.h"

namespace {

using TransAdmin = GXCommandAdmin<GXTransModule>;

HRESULT Statistics(GXTransModule& module, IGXValList* in, IGXValList*, IGXContext*) {
  return GXAdminEncodeStats(in, [&](uint16_t id, int32_t* value) -> HRESULT {
    uint32_t number = 0;
    // An unknown id fails here instead of reporting 0, which would look like a real count.
    if (!module.Statistic(id, &number)) return GXE_NOTAVAILABLE;
    *value = static_cast<int32_t>(number);
    return GX_OK;
  });
}

constexpr TransAdmin::Command kCommands[] = {
    // command  specific  pass on  handler
    {GXADMIN_CMD_STATS, false, false, &Statistics},
};

}  // namespace

GXTransModule::GXTransModule() : GXModuleBase(kTransSurface) {
  UseAdmin(new (std::nothrow) TransAdmin("Module Trans Basic", "provides basic transaction services", Self(), this,
                                         {kTransCommands, kCommands}));
}

HRESULT GXTransModule::CreateTrans(IGXTrans** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  unsigned long number;
  {
    // The lock covers just the draw; a number stays used up when the allocation below fails.
    std::lock_guard hold(m_numberMutex);
    number = m_nextNumber++;
  }
  auto coord = GXPtr<GXTransCoord>::Adopt(new (std::nothrow) GXTransCoord(this, number));
  if (!coord) return GXE_OUTOFMEMORY;
  // The caller's count comes from this query; coord then drops the initial one, so a failed query
  // destroys the transaction.
  return coord->QueryInterface(IID_IGXTrans, reinterpret_cast<void**>(out));
}

bool GXTransModule::Statistic(uint16_t id, uint32_t* value) const {
  switch (id) {
    case 10: *value = m_created.load(); return true;
    case 20: *value = m_alive.load(); return true;
    case 30: *value = m_committed.load(); return true;
    case 40: *value = m_rolledBack.load(); return true;
    default: return false;
  }
}
