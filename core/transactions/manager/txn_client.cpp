// The calling side's transaction interceptor (txn_interceptors.h).
#include <new>

#include "gx/iids.h"
#include "gx/object.h"
#include "kit_calls.h"
#include "txn_interceptors.h"
#include "txn_service_ctx.h"
#include "txnmgr_trace.h"

namespace {

constexpr unsigned kInter = GX_TXN_TRACE_INTER;

// Records a failure in the call itself. The callers here then return GX_OK, so the failure is seen
// through the call's status and error code and not through the HRESULT.
void Fail(IGXEBInterceptorRequest* call, unsigned long error) {
  call->SetCallStatus(GX_EB_CALL_FAILED);
  call->SetErrorCode(error);
}

}  // namespace

GXTxnClient::GXTxnClient(tran_commService_t service, tran_address_t address, IGXTxnMgr* txnMgr, char global)
    : m_global(global), m_txnMgr(GXPtr<IGXTxnMgr>::Share(txnMgr)), m_factory(new GXCFTxnServiceCtx()) {
  m_ids.service = service;
  m_ids.address = address;
}

// The factory is a raw pointer, unlike the counted m_txnMgr, so the reference taken by the
// constructor's new has to be given back by hand.
GXTxnClient::~GXTxnClient() { m_factory->Release(); }

HRESULT GXTxnClient::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXEBClientInterceptor, this}});
}

unsigned long GXTxnClient::Release() {
  // The count is kept in a local because m_ref is gone once the object has deleted itself.
  const unsigned long left = m_ref.DecrRefCount();
  if (left == 0) delete this;
  return left;
}

// Notes the thread's tid in a request record, puts that record in the closure for ReceiveReply,
// and attaches a context that depends on the route: local, remote with m_global set, or remote
// without it.
HRESULT GXTxnClient::SendRequestPreMarshal(IGXEBInterceptorRequest* call, char isLocal, IGXEBClosure* closure) {
  if (!call) return GX_OK;
  auto req = GXPtr<GXClientReqCtx>::Adopt(new (std::nothrow) GXClientReqCtx());
  unsigned long tid = 0;
  if (!req || !closure || m_txnMgr->GetTid(&tid) != GX_OK) {
    Fail(call, GX_EB_ERR_TXN);
    return GX_OK;
  }
  if (tid == 0) {
    // Tid 0 in the record is the mark by which ReceiveReply knows there is no transaction to go
    // back to. The thread is not disassociated on this path.
    req->SetLocalTid(0);
    closure->SetObject(req.get());
    const HRESULT set = call->SetServiceContext(GX_EB_TXN_SERVICE_CTX, nullptr);
    GXTxnTrace(kInter, "Making a non-txn call\n");
    if (set != GX_OK) Fail(call, GX_EB_ERR_INTERCEPTOR);
    return GX_OK;
  }
  GXPtr<IGXTxnServiceCtx> ctx;
  if (isLocal) {
    ctx = GXPtr<IGXTxnServiceCtx>::Adopt(new (std::nothrow) GXTxnServiceCtx());
    if (ctx) {
      // Within the engine the tid alone is enough, so no TRAN message is made and the kit is not
      // called.
      ctx->SetLocalCtx(1);
      ctx->SetLocalTid(tid);
    }
    GXTxnTrace(kInter, "Making xctional call %d\n", static_cast<int>(tid));
  } else if (!m_global) {
    GXKit().trace_Audit("txnmgr", "Remote invocation in a TX : Context not propagated");
  } else {
    tran_message_t message = TRAN_MESSAGE_NULL;
    // This runs before the record is stored and before the thread leaves its transaction, so a
    // refusal can return at once with nothing to undo.
    if (GXKit().tran_CommSendingBlindRequest(static_cast<tran_tid_t>(tid), &message) != 0) {
      Fail(call, GX_EB_ERR_ROLLED_BACK);
      return GX_OK;
    }
    // Once built, the context carries the message. If the allocation fails nothing else holds it,
    // hence the destroy in the else branch.
    ctx = GXPtr<IGXTxnServiceCtx>::Adopt(new (std::nothrow) GXTxnServiceCtx(message, m_ids.address, m_ids.applId));
    if (ctx)
      ctx->SetLocalCtx(0);
    else
      GXKit().tran_MessageDestroy(message);
    GXTxnTrace(kInter, "Making xctional call %d\n", static_cast<int>(tid));
  }
  // A local or propagated call whose context could not be made fails
  // rather than go out without its transaction.
  const bool missing = !ctx && (isLocal || m_global);
  // With m_global 0 a remote call has no context either, but that is not an error: missing stays
  // false and a null context is set.
  const HRESULT set = missing ? GXE_OUTOFMEMORY : call->SetServiceContext(GX_EB_TXN_SERVICE_CTX, ctx.get());
  req->SetServiceCtx(ctx.get());
  req->SetLocalTid(tid);
  closure->SetObject(req.get());
  // Must follow SetLocalTid and SetObject: after this the tid in the closure is what ReceiveReply
  // uses to put the thread back.
  m_txnMgr->Disassociate();
  if (set != GX_OK) Fail(call, GX_EB_ERR_INTERCEPTOR);
  return GX_OK;
}

// Undoes what SendRequestPreMarshal did to the thread. The closure must hold the record stored
// there; its tid decides whether there is anything to restore, and the reply's context decides
// which handler finishes the exchange.
HRESULT GXTxnClient::ReceiveReply(IGXEBInterceptorRequest* call, char isLocal, IGXEBClosure* closure) {
  if (!call || !closure) return GXE_POINTER;
  GXPtr<IGXObject> object;
  if (HRESULT hr = closure->GetObject(object.put())) return hr;
  if (!object) return GXE_POINTER;
  GXPtr<IGXClientReqCtx> req;
  if (HRESULT hr = object->QueryInterface(IID_IGXClientReqCtx, req.put_void())) return hr;
  const unsigned long tid = req->GetLocalTid();
  if (tid == 0) return GX_OK;
  // A local call exchanged no TRAN message, so putting the thread back is all that is left.
  if (isLocal) return m_txnMgr->Associate(tid);
  GXPtr<IGXSerializable> reply;
  if (HRESULT hr = call->GetServiceContext(GX_EB_TXN_SERVICE_CTX, m_factory, reply.put())) {
    // The thread goes back into its transaction whatever the reply held.
    m_txnMgr->Associate(tid);
    return hr;
  }
  GXPtr<IGXTxnServiceCtx> ctx;
  if (reply && reply->QueryInterface(IID_IGXTxnServiceCtx, ctx.put_void()) != GX_OK) {
    m_txnMgr->Associate(tid);
    return GXE_NOINTERFACE;
  }
  return ctx ? HandleTxReply(call, req.get(), ctx.get()) : HandleNonTxReply(call, req.get());
}

// Expects a reply context whose three getters return non-null pointers, since each is dereferenced
// unchecked. The kit is handed the addresses of local copies, so neither the context nor m_ids can
// change through them.
HRESULT GXTxnClient::HandleTxReply(IGXEBInterceptorRequest* call, IGXClientReqCtx* req, IGXTxnServiceCtx* reply) {
  const GXKitCalls& kit = GXKit();
  const unsigned long tid = req->GetLocalTid();
  tran_applId_t applId = *static_cast<tran_applId_t*>(reply->GetApplId());
  tran_address_t address = *static_cast<tran_address_t*>(reply->GetAddress());
  tran_message_t message = *static_cast<tran_message_t*>(reply->GetTranMesg());
  tran_address_t local = m_ids.address;
  // The request went out blind, naming no receiver. The kit is first told which application and
  // address answered for this tid, and only then given the reply message.
  encina_status_t rc =
      kit.tran_CommIdentifyBlindRequest(m_ids.service, &applId, &address, &local, static_cast<tran_tid_t>(tid));
  tran_tid_t replied = 0;
  if (rc == 0) rc = kit.tran_CommReceivedReply(m_ids.service, &applId, &address, &local, &message, &replied);
  unsigned long status = 0, error = 0;
  call->GetCallStatus(&status);
  call->GetErrorCode(&error);
  if (rc != 0) {
    GXTxnTrace(kInter, "Unexpected status from TRAN %d\n", static_cast<int>(rc));
    // The callee's outcome never reached the kit: committing now would
    // keep this side's work while the callee's is rolled back.
    m_txnMgr->RollbackTid(tid);
    // A call that has already failed keeps its own error code; only a successful one is turned
    // into a failure.
    if (status == GX_EB_CALL_OK) Fail(call, GX_EB_ERR_TXN);
  } else if (status == GX_EB_CALL_FAILED && error == GX_EB_ERR_ROLLED_BACK) {
    // The serving side has rolled back, so this side's transaction must not commit either.
    m_txnMgr->RollbackTid(tid);
  }
  m_txnMgr->Associate(tid);
  return GX_OK;
}

HRESULT GXTxnClient::HandleNonTxReply(IGXEBInterceptorRequest* call, IGXClientReqCtx* req) {
  const unsigned long tid = req->GetLocalTid();
  GXPtr<IGXTxnServiceCtx> sent;
  // Null when the call went out without a context, as a remote call does with m_global 0. Then
  // only the Associate at the end applies.
  req->GetServiceCtx(sent.put());
  if (sent) {
    // The serving side took no part: close the kit's exchange here.
    const GXKitCalls& kit = GXKit();
    tran_applId_t applId = m_ids.applId;
    tran_address_t local = m_ids.address;
    tran_message_t message = *static_cast<tran_message_t*>(sent->GetTranMesg());
    tran_tid_t imported = 0;
    // This engine plays both ends: it takes in its own request message, with its own address as
    // sender and receiver, answers it, and receives that answer for the original tid.
    encina_status_t rc = kit.tran_CommReceivedRequest(m_ids.service, &applId, &local, &local, &message, &imported);
    if (rc == 0) {
      tran_message_t reply = TRAN_MESSAGE_NULL;
      kit.tran_CommSendingReply(m_ids.service, &applId, &local, &local, imported, &reply);
      kit.tran_CommIdentifyBlindRequest(m_ids.service, &applId, &local, &local, static_cast<tran_tid_t>(tid));
      tran_tid_t replied = 0;
      kit.tran_CommReceivedReply(m_ids.service, &applId, &local, &local, &reply, &replied);
      // The reply message was made in this function and handed to nobody, so it is destroyed here.
      if (reply) kit.tran_MessageDestroy(reply);
    } else {
      unsigned long status = 0;
      call->GetCallStatus(&status);
      // A transaction that the kit reports as rolled back or unknown does not by itself fail a
      // call that succeeded; other statuses do.
      if (status == GX_EB_CALL_OK && rc != TRAN_ROLLED_BACK && rc != TRAN_UNKNOWN_TID) Fail(call, GX_EB_ERR_TXN);
    }
  }
  m_txnMgr->Associate(tid);
  return GX_OK;
}
