// PoolHash::ReserveObject: the requester's hint, one look, and only when
// that finds nothing, an agent that waits in the queue.
#include <new>

#include "pool_hash.h"
#include "req_agent.h"

HRESULT PoolHash::ReserveObject(IGXObject* requestor, IGXPoolObject** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!Enabled()) return GXE_NOTAVAILABLE;
  char hint[GX_POOL_HINT_SIZE] = {};
  HRESULT hr = m_evaluation->GetHint(m_name, requestor, hint, sizeof hint);
  if (hr != GX_OK) {
    Log(kPoolLogDebug, GXM_POOL_NO_HINT);
    return hr;
  }
  hint[sizeof hint - 1] = '\0';  // whatever the evaluation wrote
  GXPtr<IGXPoolObject> object;
  if (Select(hint, requestor, &object) == GXE_NOTAVAILABLE) return GXE_NOTAVAILABLE;
  if (!object) {
    GXPtr<ReqAgent> agent;
    try {
      agent = GXPtr<ReqAgent>::Adopt(new ReqAgent(this, requestor, hint));
    } catch (const std::bad_alloc&) {
      return GXE_OUTOFMEMORY;
    }
    object = agent->Reserve();
    if (!object) return GXE_NOTAVAILABLE;
  }
  *out = object.detach();
  return GX_OK;
}
