// GXRepositAdmin: named for the cache, declaring its use of the event log;
// the cache's own commands, one handler per command row.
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

// An id other than 10 ends the command with GXE_NOTAVAILABLE; values written
// before it stay.
HRESULT Statistics(GXReposit& cache, IGXValList* in, IGXValList*, IGXContext*) {
  return GXAdminEncodeStats(in, [&cache](uint16_t id, int32_t* value) {
    if (id != kStatEntryCount) return GXE_NOTAVAILABLE;
    *value = static_cast<int32_t>(cache.EntryCount());
    return GX_OK;
  });
}

HRESULT Purge(GXReposit& cache, IGXValList*, IGXValList*, IGXContext*) { return cache.Purge(); }
HRESULT Refresh(GXReposit& cache, IGXValList*, IGXValList*, IGXContext*) { return cache.Refresh(); }

// The class id at the start of "inbuf", and what follows it.
HRESULT ReadClassId(IGXValList* in, GXPtr<IGXBuffer>* inbuf, GUID* classId, gx::be::Reader* rest) {
  if (HRESULT hr = GXAdminGetBuffer(in, GXADMIN_INBUF, inbuf->put()); hr != GX_OK) return hr;
  const uint8_t* bytes = (*inbuf)->GetAddress();
  const size_t size = bytes ? (*inbuf)->GetSize() : 0;
  if (size < kClassIdBytes) return GXE_NOTAVAILABLE;
  GXntohGUID(bytes, classId);
  *rest = gx::be::Reader(bytes + kClassIdBytes, size - kClassIdBytes);
  return GX_OK;
}

// A purge that another server passed on: carried out here without being
// passed on again (for this call only: a purge that another thread makes at
// the same moment is passed on as always).
HRESULT PurgeEntry(GXReposit& cache, IGXValList* in, IGXValList*, IGXContext*) {
  GXPtr<IGXBuffer> inbuf;
  GUID classId{};
  gx::be::Reader rest(nullptr, 0);
  if (HRESULT hr = ReadClassId(in, &inbuf, &classId, &rest); hr != GX_OK) return hr;
  GXRepositReceivedPurge received;
  return cache.PurgeEntry(&classId);
}

HRESULT DeleteEntry(GXReposit& cache, IGXValList* in, IGXValList*, IGXContext*) {
  GXPtr<IGXBuffer> inbuf;
  GUID classId{};
  gx::be::Reader rest(nullptr, 0);
  if (HRESULT hr = ReadClassId(in, &inbuf, &classId, &rest); hr != GX_OK) return hr;
  GXRepositReceivedPurge received;
  return cache.DeleteEntry(&classId);
}

HRESULT RemoveResult(GXReposit& cache, IGXValList* in, IGXValList*, IGXContext*) {
  GXPtr<IGXBuffer> inbuf;
  GUID classId{};
  gx::be::Reader rest(nullptr, 0);
  if (HRESULT hr = ReadClassId(in, &inbuf, &classId, &rest); hr != GX_OK) return hr;
  GXRepositReceivedPurge received;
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

constexpr GXCommandAdmin<GXReposit>::Command kHandlers[] = {
    // command                      specific  pass on  handler
    {140, false, false, &Statistics},
    {GX_REPOSIT_CMD_PURGE, true, false, &Purge},
    {GX_REPOSIT_CMD_REFRESH, true, false, &Refresh},
    {GX_REPOSIT_CMD_PURGE_ENTRY, true, false, &PurgeEntry},
    {GX_REPOSIT_CMD_REMOVE_RESULT, true, false, &RemoveResult},
    {GX_REPOSIT_CMD_DELETE_ENTRY, true, false, &DeleteEntry},
};

}  // namespace

GXRepositAdmin::GXRepositAdmin(GXReposit* cache)
    : GXCommandAdmin("Reposit Basic", "provides data cache service", static_cast<IGXReposit*>(cache), cache,
                     {kRepositCommands, kHandlers}) {
  AddRel(IID_IGXEventLogClient, IID_IGXEventLog, 0, "for error logging");
}
