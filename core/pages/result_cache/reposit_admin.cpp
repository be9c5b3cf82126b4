// GXRepositAdmin: named for the cache, declaring its use of the event log;
// the cache's own commands.
#include "reposit_admin.h"

#include "cluster_flush.h"
#include "gx/admin_codec.h"
#include "gx/bigendian.h"
#include "gx/iids.h"
#include "gx/results.h"
#include "gx_reposit.h"

namespace {

constexpr uint16_t kStatEntryCount = 10;
constexpr size_t kClassIdBytes = 16;

}  // namespace

GXRepositAdmin::GXRepositAdmin(GXReposit* cache)
    : GXAdmin("Reposit Basic", "provides data cache service", static_cast<IGXReposit*>(cache), nullptr) {
  AddRel(IID_IGXEventLogClient, IID_IGXEventLog, 0, "for error logging");
}

GXReposit* GXRepositAdmin::Cache() const {
  return static_cast<GXReposit*>(static_cast<IGXReposit*>(Owner()));
}

HRESULT GXRepositAdmin::ExecuteCmd(unsigned long command, unsigned long flags, IGXValList* in, IGXValList* out,
                                   IGXContext* context) {
  if (!in || !out || !context) return GXE_NOTAVAILABLE;
  GXPtr<IGXObject> owner = HoldOwner();
  GXReposit* cache = owner ? Cache() : nullptr;
  if (!cache) return GXE_NOTAVAILABLE;
  const bool specific = (flags & GXADMIN_FLAG_SPECIFIC) != 0;
  if (!specific && command == 140) return Statistics(*cache, in);
  if (specific) {
    switch (command) {
      case GX_REPOSIT_CMD_PURGE:
        return cache->Purge();
      case GX_REPOSIT_CMD_REFRESH:
        return cache->Refresh();
      case GX_REPOSIT_CMD_PURGE_ENTRY:
      case GX_REPOSIT_CMD_REMOVE_RESULT:
      case GX_REPOSIT_CMD_DELETE_ENTRY:
        return EntryCommand(*cache, command, in);
      default:
        break;
    }
  }
  return GXAdmin::ExecuteCmd(command, flags, in, out, context);
}

// An id other than 10 ends the command with GXE_NOTAVAILABLE; values written
// before it stay.
HRESULT GXRepositAdmin::Statistics(GXReposit& cache, IGXValList* in) {
  return GXAdminEncodeStats(in, [&cache](uint16_t id, int32_t* value) {
    if (id != kStatEntryCount) return GXE_NOTAVAILABLE;
    *value = static_cast<int32_t>(cache.EntryCount());
    return GX_OK;
  });
}

// A purge that another server passed on: carried out here without being
// passed on again (for this call only: a purge that another thread makes at
// the same moment is passed on as always).
HRESULT GXRepositAdmin::EntryCommand(GXReposit& cache, unsigned long command, IGXValList* in) {
  GXPtr<IGXBuffer> inbuf;
  if (HRESULT hr = GXAdminGetBuffer(in, GXADMIN_INBUF, inbuf.put()); hr != GX_OK) return hr;
  const uint8_t* bytes = inbuf->GetAddress();
  const size_t size = bytes ? inbuf->GetSize() : 0;
  if (size < kClassIdBytes) return GXE_NOTAVAILABLE;
  GUID classId{};
  GXntohGUID(bytes, &classId);

  GXRepositReceivedPurge received;
  if (command == GX_REPOSIT_CMD_PURGE_ENTRY) return cache.PurgeEntry(&classId);
  if (command == GX_REPOSIT_CMD_DELETE_ENTRY) return cache.DeleteEntry(&classId);
  gx::be::Reader rest(bytes + kClassIdBytes, size - kClassIdBytes);
  uint32_t length = 0;
  const uint8_t* marshalled = nullptr;
  if (!rest.u32(length) || !rest.bytes(marshalled, length)) return GXE_NOTAVAILABLE;
  auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  if (!list) return GXE_OUTOFMEMORY;
  GXPtr<IGXMarshal> marshal;
  if (HRESULT hr = list->QueryInterface(IID_IGXMarshal, marshal.put_void()); hr != GX_OK) return hr;
  if (HRESULT hr = marshal->Unmarshal(marshalled, length); hr != GX_OK) return hr;
  return cache.RemoveACacheEntry(&classId, list.get());
}
