// PoolAlgo: the default policy as an IGXPoolAlgo. Its work is done by the
// pool itself (pool_policy.cpp); it serves only pools of this library.
#include "pool_algo.h"

#include "gx/object.h"
#include "gx/ptr.h"
#include "pool_hash.h"

namespace {

// Asks for the internal interface instead of casting, since the pool may be another
// implementation; that one gives null. The returned pointer holds a reference, which keeps the
// pool alive during the call made on it.
GXPtr<PoolHash> PoolBehind(IGXPoolHash* pool) {
  GXPtr<PoolHash> impl;
  GXPtr<IMYPoolHash> face;
  if (pool && pool->QueryInterface(IID_IMYPoolHash, face.put_void()) == GX_OK && face) face->GetImpl(impl.put());
  return impl;
}

}  // namespace

HRESULT PoolAlgo::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXPoolAlgo, this}},
                      kPoolCodes);
}

unsigned long PoolAlgo::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT PoolAlgo::SelectForReserve(IGXPoolHash* hash, const char* hint, IGXObject* requestor,
                                   IGXPoolElement** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  GXPtr<PoolHash> pool = PoolBehind(hash);
  if (!pool) return GXE_NOTAVAILABLE;
  GXPtr<IGXPoolObject> object;
  GXPtr<IGXPoolElement> element;
  // The element is passed on whatever hr says, so a caller must look at *out on failure too. The
  // object's own reference ends with this method; only the element goes out.
  HRESULT hr = pool->DefaultReserve(hint ? hint : "", requestor, &object, &element);
  *out = element.detach();
  return hr;
}

HRESULT PoolAlgo::SelectForWakeup(IGXPoolHash* hash, IGXPoolQueue* queue, const char* hint,
                                  IGXPoolObject* object, IGXPoolAgent** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  GXPtr<PoolHash> pool = PoolBehind(hash);
  // Having no agent to wake is not an error: the caller gets GX_OK and a null *out.
  if (!pool || !queue || !object) return GX_OK;
  *out = pool->DefaultWakeup(queue, hint ? hint : "", object).detach();
  return GX_OK;
}

HRESULT PoolAlgo::LowerPoolLevel(IGXPoolHash* hash) {
  // For a foreign pool nothing is lowered, and the result is still GX_OK.
  if (GXPtr<PoolHash> pool = PoolBehind(hash)) pool->DefaultLower();
  return GX_OK;
}
