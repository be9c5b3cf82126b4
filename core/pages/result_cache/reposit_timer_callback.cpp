// GXRepositETC: the timer calls Refresh.
#include "reposit_timer_callback.h"

#include "gx/iids.h"
#include "gx/object.h"
#include "gx_reposit.h"

// Passes each timer call on to the cache's Refresh and reports GX_OK whatever that returns; the
// object deletes itself when its count reaches 0.
HRESULT GXRepositETC::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXEventTimerCallback, this}},
                      GX_CFDLL_CODES);
}

unsigned long GXRepositETC::Release() {
  // Kept in a local, as m_ref is gone after the delete.
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT GXRepositETC::Execute() {
  m_cache->Refresh();
  return GX_OK;
}
