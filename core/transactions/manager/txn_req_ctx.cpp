// What the interceptors keep for one call (txn_interceptors.h).
#include "gx/iids.h"
#include "gx/object.h"
#include "txn_interceptors.h"

// Holds per-call state between the request and reply steps of a call, one reference-counted object
// for the client side and one for the serving side. The setters store what an interceptor learns,
// and the getters hand the service context or target id back with a reference added for the
// caller.
HRESULT GXClientReqCtx::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXClientReqCtx, this}});
}

unsigned long GXClientReqCtx::Release() {
  const unsigned long left = m_ref.DecrRefCount();
  if (left == 0) delete this;
  return left;
}

HRESULT GXClientReqCtx::SetLocalTid(unsigned long tid) {
  // Only the low 32 bits are kept, so a tid has to fit in 32 bits.
  m_tid = static_cast<uint32_t>(tid);
  return GX_OK;
}

HRESULT GXClientReqCtx::SetServiceCtx(IGXTxnServiceCtx* ctx) {
  m_ctx = GXPtr<IGXTxnServiceCtx>::Share(ctx);
  return GX_OK;
}

HRESULT GXClientReqCtx::GetServiceCtx(IGXTxnServiceCtx** out) {
  if (!out) return GXE_POINTER;
  *out = m_ctx.get();
  // With no context stored, the caller gets null together with GX_OK, so it has to test the
  // pointer and not just the result.
  if (*out) (*out)->AddRef();
  return GX_OK;
}

HRESULT GXServerReqCtx::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXServerReqCtx, this}});
}

unsigned long GXServerReqCtx::Release() {
  const unsigned long left = m_ref.DecrRefCount();
  if (left == 0) delete this;
  return left;
}

HRESULT GXServerReqCtx::SetLocalTid(unsigned long tid) {
  m_tid = static_cast<uint32_t>(tid);
  return GX_OK;
}

HRESULT GXServerReqCtx::SetServiceCtx(IGXTxnServiceCtx* ctx) {
  m_ctx = GXPtr<IGXTxnServiceCtx>::Share(ctx);
  return GX_OK;
}

HRESULT GXServerReqCtx::GetServiceCtx(IGXTxnServiceCtx** out) {
  if (!out) return GXE_POINTER;
  *out = m_ctx.get();
  if (*out) (*out)->AddRef();
  return GX_OK;
}

HRESULT GXServerReqCtx::GetTargetId(IGXObjectId** out) {
  if (!out) return GXE_POINTER;
  *out = m_target.get();
  // The added reference belongs to the caller, who must release it; null comes back with GX_OK
  // when no target was set.
  if (*out) (*out)->AddRef();
  return GX_OK;
}

HRESULT GXServerReqCtx::SetTargetId(IGXObjectId* id) {
  m_target = GXPtr<IGXObjectId>::Share(id);
  return GX_OK;
}
