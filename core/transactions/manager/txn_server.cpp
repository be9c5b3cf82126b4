// The serving side's transaction interceptor (txn_interceptors.h).
#include <new>

#include "gx/iids.h"
#include "gx/object.h"
#include "kit_calls.h"
#include "txn_interceptors.h"
#include "txn_service_ctx.h"
#include "txnmgr_trace.h"

namespace {

// Decides, for each incoming call, whether the bean method runs in the caller's transaction, in a
// new one or in none, and ends or detaches that transaction when the reply leaves. ReceiveRequest
// collects the call's facts in a GXServerReqCtx, picks a handler by transaction attribute and
// incoming context, and leaves the object in the closure. SendReplyPreMarshal takes it out again,
// and the joined and started flags set on the way in choose the reply handler. Refusals are mostly
// recorded on the call itself, so a handler can return GX_OK for a call that has been marked
// failed.
constexpr unsigned kInter = GX_TXN_TRACE_INTER;

// Sets status and error code together, because the reply side reads them as a pair (Doomed,
// HandleNonTxReply). It does not stop the handler, so each caller has to return by itself.
void Fail(IGXEBInterceptorRequest* call, unsigned long error) {
  call->SetCallStatus(GX_EB_CALL_FAILED);
  call->SetErrorCode(error);
}

unsigned long Status(IGXEBInterceptorRequest* call) {
  unsigned long status = 0;
  call->GetCallStatus(&status);
  return status;
}

unsigned long Error(IGXEBInterceptorRequest* call) {
  unsigned long error = 0;
  call->GetErrorCode(&error);
  return error;
}

// A doomed call is a failed call whose error code asks for the transaction to be rolled back. The
// reply handlers act on it and then replace the code with GX_EB_ERR_ROLLED_BACK.
bool Doomed(IGXEBInterceptorRequest* call) {
  return Status(call) == GX_EB_CALL_FAILED && Error(call) == GX_EB_ERR_DOOMED;
}

// The target's object type and whether the transaction `tid` is rolled
// back (a failing check counts as rolled back when `failIsRolledBack`).
bool RolledBack(IGXTxnMgr* mgr, unsigned long tid, bool failIsRolledBack) {
  // A request that wants to join passes true, so a transaction that cannot be checked is refused.
  // The reply passes false, so that there the call's own status decides between commit and
  // rollback.
  char rolledBack = 0;
  if (mgr->CheckIfRolledBack(tid, &rolledBack) != GX_OK) return failIsRolledBack;
  return rolledBack != 0;
}

}  // namespace

GXTxnServer::GXTxnServer(tran_commService_t service, tran_address_t address, IGXEBMetaMgr* metaMgr,
                         IGXEBMetaMethodInfo* methodInfo, IGXTxnMgr* txnMgr, IGXTxnAssocMgr* assocMgr, char global)
    : m_global(global),
      m_txnMgr(GXPtr<IGXTxnMgr>::Share(txnMgr)),
      m_assocMgr(GXPtr<IGXTxnAssocMgr>::Share(assocMgr)),
      m_metaMgr(GXPtr<IGXEBMetaMgr>::Share(metaMgr)),
      m_methodInfo(GXPtr<IGXEBMetaMethodInfo>::Share(methodInfo)),
      m_factory(new GXCFTxnServiceCtx()) {
  m_ids.service = service;
  m_ids.address = address;
}

// Gives back the reference that came with the constructor's new; m_factory is a plain pointer, so
// nothing else would release it.
GXTxnServer::~GXTxnServer() { m_factory->Release(); }

HRESULT GXTxnServer::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXEBServerInterceptor, this}});
}

unsigned long GXTxnServer::Release() {
  const unsigned long left = m_ref.DecrRefCount();
  if (left == 0) delete this;
  return left;
}

// The order of the tests matters: special methods come first whatever their attribute, then
// bean-managed beans, and only then does the incoming context count. A failure in GetRequestInfo
// marks the call failed and still reaches the closure below.
HRESULT GXTxnServer::ReceiveRequest(IGXEBInterceptorRequest* call, char isLocal, IGXEBClosure* closure) {
  if (!call || !closure) return GXE_POINTER;
  auto req = GXPtr<GXServerReqCtx>::Adopt(new (std::nothrow) GXServerReqCtx());
  if (!req) return GXE_OUTOFMEMORY;
  req->SetIsCallLocal(isLocal);
  HRESULT hr = GetRequestInfo(call, req.get());
  if (hr != GX_OK) {
    Fail(call, GX_EB_ERR_INTERCEPTOR);
  } else if (SpecialRequest(req.get())) {
    GXTxnTrace(kInter, "Method treated as a special case.\n");
    // With both flags at 0, the reply for a bean that is not bean-managed only clears the service
    // context: there is nothing to commit and no thread association to drop.
    req->SetTxnJoined(0);
    req->SetTxnStarted(0);
  } else if (req->GetTxnAttr() == GX_EB_TX_BEAN_MANAGED) {
    hr = HandleBmtRequest(call, req.get());
  } else if (req->GetIsXctional() && (isLocal || m_global)) {
    hr = HandleTxRequest(call, req.get());
  } else {
    // A remote caller's context is dropped when m_global is 0. With GX_EB_TX_REQUIRED, for
    // example, such a call starts its own transaction here and does not join the caller's.
    if (req->GetIsXctional()) {
      GXKit().trace_Audit("txnmgr", "Ignoring incoming transaction context");
      req->SetTxnJoined(0);
    }
    hr = HandleNonTxRequest(call, req.get());
  }
  // SendReplyPreMarshal finds the request object only through this closure; without it the reply
  // would do nothing and a started transaction would stay open.
  closure->SetObject(req.get());
  return hr;
}

// Fills the request object step by step and stops at the first failure, leaving the later fields
// unset. The method name has to be stored before GetTxnAttrs runs, since that looks up the control
// descriptor by it.
HRESULT GXTxnServer::GetRequestInfo(IGXEBInterceptorRequest* call, IGXServerReqCtx* req) {
  const char* method = nullptr;
  if (HRESULT hr = call->GetMethodName(&method)) return hr;
  req->SetMethodName(method);
  if (HRESULT hr = GetTxnServiceCtx(call, req)) return hr;
  GXPtr<IGXObjectId> target;
  if (HRESULT hr = call->GetTarget(target.put())) return hr;
  if (!target) return GXE_POINTER;
  req->SetTargetId(target.get());
  if (txnmgr_traceMask & kInter) {
    char text[256] = {};
    target->GetText(text, sizeof text);
    // The last byte is forced to zero so the trace ends inside the buffer even if the text fills
    // all 256 bytes.
    text[sizeof text - 1] = 0;
    GXTxnTrace(kInter, "Received request for method %s object %s", method ? method : "", text);
  }
  GXPtr<IGXEBObjectId> id;
  if (HRESULT hr = target->QueryInterface(IID_IGXEBObjectId, id.put_void())) return hr;
  unsigned long objectType = 0;
  if (HRESULT hr = id->GetObjectType(&objectType)) return hr;
  req->SetObjectType(objectType);
  // Method type: 8 or 16 from the first of tests 1-2 that says yes, then
  // 4, 2 or 1 from the first of tests 3-5; only a failure of the last of
  // tests 3-5 called counts.
  unsigned long methodType = 0;
  char yes = 0;
  // The flag is cleared again before the second test, so a value left by a failed first test
  // cannot count as a yes. When neither says yes, methodType stays 0 and the later tests may still
  // add a bit.
  if (m_methodInfo->IsHomeMethod(target.get(), method, &yes) == GX_OK && yes)
    methodType = GX_EB_METHOD_HOME;
  else if (yes = 0; m_methodInfo->IsObjectMethod(target.get(), method, &yes) == GX_OK && yes)
    methodType = GX_EB_METHOD_OBJECT;
  using Test = HRESULT (IGXEBMetaMethodInfo::*)(IGXObjectId*, const char*, char*);
  // Finder is asked before remove and create, and the loop stops at the first yes, so at most one
  // of these three bits joins the home or object bit. A home finder ends as GX_EB_METHOD_HOME |
  // GX_EB_METHOD_FINDER.
  static constexpr struct {
    Test test;
    unsigned long bit;
  } kLater[] = {{&IGXEBMetaMethodInfo::IsFinderMethod, GX_EB_METHOD_FINDER},
                {&IGXEBMetaMethodInfo::IsRemoveMethod, GX_EB_METHOD_REMOVE},
                {&IGXEBMetaMethodInfo::IsCreateMethod, GX_EB_METHOD_CREATE}};
  HRESULT last = GX_OK;
  // If the finder test fails but the remove test then succeeds with yes, last is GX_OK and the
  // request goes on. If the create test is reached and fails, that failure is returned.
  for (const auto& t : kLater) {
    yes = 0;
    last = (m_methodInfo.get()->*t.test)(target.get(), method, &yes);
    if (last == GX_OK && yes) {
      methodType |= t.bit;
      break;
    }
  }
  if (last != GX_OK) return last;
  req->SetMethodType(methodType);
  const char* key = nullptr;
  if (HRESULT hr = id->GetDeploymentKey(&key)) return hr;
  GXPtr<IGXEBMetaDeployment> deployment;
  if (HRESULT hr = m_metaMgr->FindDeployment(key, 1, 0, 0, deployment.put())) return hr;
  if (!deployment) return GXE_POINTER;
  unsigned long beanType = 0;
  if (HRESULT hr = GetBeanType(deployment.get(), &beanType)) return hr;
  req->SetBeanType(beanType);
  return GetTxnAttrs(deployment.get(), req);
}

// A call without a transaction context is no error: null is stored and GX_OK returned, so code
// that reads the context later must test for null. When there is one, its local flag is copied to
// the request.
HRESULT GXTxnServer::GetTxnServiceCtx(IGXEBInterceptorRequest* call, IGXServerReqCtx* req) {
  GXPtr<IGXSerializable> value;
  if (HRESULT hr = call->GetServiceContext(GX_EB_TXN_SERVICE_CTX, m_factory, value.put())) return hr;
  if (!value) return req->SetServiceCtx(nullptr);
  GXPtr<IGXTxnServiceCtx> ctx;
  if (HRESULT hr = value->QueryInterface(IID_IGXTxnServiceCtx, ctx.put_void())) return hr;
  req->SetServiceCtx(ctx.get());
  req->SetIsCtxLocal(ctx->GetLocalCtx());
  return GX_OK;
}

// Asks first for the session interface, then for the entity one. A deployment that offers neither
// gives back the failure of the second query, and type is left unwritten.
HRESULT GXTxnServer::GetBeanType(IGXEBMetaDeployment* deployment, unsigned long* type) {
  GXPtr<IGXEBMetaSession> session;
  if (deployment->QueryInterface(IID_IGXEBMetaSession, session.put_void()) == GX_OK) {
    char stateless = 0;
    if (HRESULT hr = session->GetIsStateless(&stateless)) return hr;
    *type = stateless ? GX_EB_STATELESS_SESSION : GX_EB_STATEFUL_SESSION;
    return GX_OK;
  }
  GXPtr<IGXEBMetaEntity> entity;
  if (HRESULT hr = deployment->QueryInterface(IID_IGXEBMetaEntity, entity.put_void())) return hr;
  *type = GX_EB_ENTITY;
  return GX_OK;
}

// A descriptor for the method itself wins; if there is none, the lookup is repeated with a null
// name for the bean-wide one. Having neither is an error, so a request never goes on with an
// attribute nobody configured.
HRESULT GXTxnServer::GetTxnAttrs(IGXEBMetaDeployment* deployment, IGXServerReqCtx* req) {
  GXPtr<IGXEBControlDescriptor> control;
  if (deployment->GetControlDescriptor(req->GetMethodName(), control.put()) != GX_OK || !control) {
    control.reset();
    if (HRESULT hr = deployment->GetControlDescriptor(nullptr, control.put())) return hr;
    if (!control) return GXE_POINTER;
  }
  unsigned long attr = 0, isolation = 0;
  if (HRESULT hr = control->GetTransactionAttribute(&attr)) return hr;
  if (HRESULT hr = control->GetIsolationLevel(&isolation)) return hr;
  req->SetTxnAttr(attr);
  req->SetIsolationLevel(isolation);
  return GX_OK;
}

// Special methods run without any transaction work. For an entity bean, HOME with CREATE gives 1
// but HOME with FINDER gives 0, so finders follow the transaction attribute. For a session bean, a
// home, object or remove bit is enough for 1.
char GXTxnServer::SpecialRequest(IGXServerReqCtx* req) {
  const unsigned long bits = req->GetMethodType();
  if (req->GetBeanType() == GX_EB_ENTITY)
    return (bits & (GX_EB_METHOD_HOME | GX_EB_METHOD_OBJECT)) && !(bits & GX_EB_METHOD_FINDER) ? 1 : 0;
  return bits & (GX_EB_METHOD_HOME | GX_EB_METHOD_OBJECT | GX_EB_METHOD_REMOVE) ? 1 : 0;
}

// Returns 0 for no bound transaction, and also when the bean is not a stateful session, there is
// no association manager, or the lookup fails. The handlers therefore use the result directly as a
// condition.
unsigned long GXTxnServer::GetAssociatedTid(IGXServerReqCtx* req) {
  if (req->GetBeanType() != GX_EB_STATEFUL_SESSION || !m_assocMgr) return 0;
  GXPtr<IGXObjectId> target;
  req->GetTargetId(target.put());
  unsigned long tid = 0;
  if (!target || m_assocMgr->GetAssociatedTid(target.get(), &tid) != GX_OK) return 0;
  return tid;
}

// Handles a call that brings a usable transaction. A stateful bean already bound to one may only
// go on in that same one: bound 7 with caller 9 is refused as GX_EB_ERR_WRONG_TXN, while bound 0
// or 9 goes on to the rollback check and JoinTxn.
HRESULT GXTxnServer::HandleTxRequest(IGXEBInterceptorRequest* call, IGXServerReqCtx* req) {
  GXTxnTrace(kInter, "Invocation is xctional.\n");
  const unsigned long bound = GetAssociatedTid(req);
  switch (req->GetTxnAttr()) {
    case GX_EB_TX_NOT_SUPPORTED:
      if (bound) {
        GXTxnTrace(kInter, "Invalid Call: Bean associated w/ %d.\n", static_cast<int>(bound));
        Fail(call, GX_EB_ERR_WRONG_TXN);
      } else {
        req->SetTxnJoined(0);
      }
      return GX_OK;
    case GX_EB_TX_REQUIRED:
    case GX_EB_TX_SUPPORTS:
    case GX_EB_TX_MANDATORY: {
      unsigned long callerTid = 0;
      // GX_OK is returned because a transaction the kit refused has already been marked on the
      // call by GetIncomingTid.
      if (GetIncomingTid(call, req, &callerTid) != GX_OK) return GX_OK;
      if (bound && bound != callerTid) {
        GXTxnTrace(kInter, "Invalid Call: CallerTid(%d) != beanTid(%d)\n", static_cast<int>(callerTid),
                   static_cast<int>(bound));
        Fail(call, GX_EB_ERR_WRONG_TXN);
        return GX_OK;
      }
      // Checked before JoinTxn, so that neither the thread nor the bean is attached to a
      // transaction that is already lost.
      if (RolledBack(m_txnMgr.get(), callerTid, true)) {
        Fail(call, GX_EB_ERR_ROLLED_BACK);
        return GX_OK;
      }
      return JoinTxn(call, req, callerTid);
    }
    case GX_EB_TX_REQUIRES_NEW:
      if (bound) {
        GXTxnTrace(kInter, "Invalid Call: bean associated w/ %d\n", static_cast<int>(bound));
        Fail(call, GX_EB_ERR_WRONG_TXN);
        return GX_OK;
      }
      // The result can be dropped, because BeginNewTxn marks the call failed when Begin fails.
      BeginNewTxn(call, req);
      return GX_OK;
    default:
      return GX_OK;
  }
}

// Handles a call with no usable transaction. Required and requires-new mean the same here, as
// there is no caller transaction to join, and mandatory is refused outright.
HRESULT GXTxnServer::HandleNonTxRequest(IGXEBInterceptorRequest* call, IGXServerReqCtx* req) {
  GXTxnTrace(kInter, "Invocation is non-xctional.\n");
  switch (req->GetTxnAttr()) {
    case GX_EB_TX_NOT_SUPPORTED:
      if (const unsigned long bound = GetAssociatedTid(req)) {
        GXTxnTrace(kInter, "Invalid Call: Bean associated w/ %d.\n", static_cast<int>(bound));
        Fail(call, GX_EB_ERR_WRONG_TXN);
      }
      return GX_OK;
    case GX_EB_TX_REQUIRED:
    case GX_EB_TX_REQUIRES_NEW:
      // A stateful bean still bound to an unfinished transaction must not be given a second one,
      // or the association would no longer match the work it holds.
      if (const unsigned long bound = GetAssociatedTid(req)) {
        GXTxnTrace(kInter, "Invalid Call: Bean associated w/ %d\n", static_cast<int>(bound));
        Fail(call, GX_EB_ERR_WRONG_TXN);
        return GX_OK;
      }
      BeginNewTxn(call, req);
      return GX_OK;
    case GX_EB_TX_SUPPORTS:
      GXTxnTrace(kInter, "No xction is required.\n");
      return GX_OK;
    case GX_EB_TX_MANDATORY:
      GXTxnTrace(kInter, "Xction context is mandatory.\n");
      Fail(call, GX_EB_ERR_TXN_REQUIRED);
      return GX_OK;
    default:
      return GX_OK;
  }
}

// Turns the incoming context into a tid this process can use. A local caller's tid is valid as it
// stands; a remote caller's message goes through the kit, which answers with the tid to use here.
// On a kit failure the call is marked and tid is left unwritten.
HRESULT GXTxnServer::GetIncomingTid(IGXEBInterceptorRequest* call, IGXServerReqCtx* req, unsigned long* tid) {
  GXPtr<IGXTxnServiceCtx> ctx;
  req->GetServiceCtx(ctx.put());
  if (!ctx) return GXE_POINTER;
  if (req->GetIsCallLocal()) {
    *tid = ctx->GetLocalTid();
    return GX_OK;
  }
  tran_applId_t applId = *static_cast<tran_applId_t*>(ctx->GetApplId());
  tran_address_t address = *static_cast<tran_address_t*>(ctx->GetAddress());
  tran_message_t message = *static_cast<tran_message_t*>(ctx->GetTranMesg());
  tran_address_t local = m_ids.address;
  tran_tid_t imported = 0;
  const encina_status_t rc =
      GXKit().tran_CommReceivedRequest(m_ids.service, &applId, &address, &local, &message, &imported);
  if (rc == 0) {
    *tid = imported;
    // Gives the transaction service a table entry, callbacks and a possible time-out for the
    // imported tid before the bean's work is attached to it.
    m_txnMgr->HandleTxnArrival(imported);
    return GX_OK;
  }
  call->SetCallStatus(GX_EB_CALL_FAILED);
  GXTxnTrace(kInter, "TRAN status %d .\n", static_cast<int>(rc));
  call->SetErrorCode(rc == TRAN_ROLLED_BACK ? GX_EB_ERR_ROLLED_BACK : GX_EB_ERR_TXN);
  return GXE_NOTAVAILABLE;
}

// Binds the target to `tid` when it is an object the association manager
// follows; false when the transaction turned out rolled back.
static bool BindTarget(IGXTxnMgr* txnMgr, IGXTxnAssocMgr* assocMgr, IGXServerReqCtx* req, unsigned long tid,
                       bool failIsRolledBack, bool* checked) {
  *checked = false;
  // With object type 0 or no association manager there is nothing to bind, and the transaction is
  // reported as usable with checked still false.
  if (req->GetObjectType() == 0 || !assocMgr) return true;
  GXPtr<IGXObjectId> target;
  req->GetTargetId(target.put());
  // The binding is made before the state is read, so a rollback that happened before the binding
  // shows up in the check that follows.
  assocMgr->TxnAssociated(tid, target.get());
  char rolledBack = 0;
  if (txnMgr->CheckIfRolledBack(tid, &rolledBack) != GX_OK) return !failIsRolledBack;
  *checked = true;
  return rolledBack == 0;
}

// Starts a transaction on this thread and binds the target to it. Begin also fails when the thread
// already carries a tid, in which case the call is marked with GX_EB_ERR_TXN.
HRESULT GXTxnServer::BeginNewTxn(IGXEBInterceptorRequest* call, IGXServerReqCtx* req) {
  if (HRESULT hr = m_txnMgr->Begin()) {
    Fail(call, GX_EB_ERR_TXN);
    return hr;
  }
  unsigned long tid = 0;
  m_txnMgr->GetTid(&tid);
  req->SetLocalTid(tid);
  req->SetTxnJoined(0);
  // Started without joined sends the reply to HandleNonTxReply, which must commit or roll back
  // what was begun here.
  req->SetTxnStarted(1);
  GXTxnTrace(kInter, "Started new txn %d\n", static_cast<int>(tid));
  bool checked = false;
  if (!BindTarget(m_txnMgr.get(), m_assocMgr.get(), req, tid, true, &checked)) {
    GXTxnTrace(kInter, "Tid %d was aborted.\n", static_cast<int>(tid));
    // An error already on the call is kept. The transaction is not ended here; the reply handler
    // does that and frees the thread.
    if (Status(call) == GX_EB_CALL_OK) Fail(call, GX_EB_ERR_ROLLED_BACK);
  }
  return GX_OK;
}

// Attaches the thread to the caller's transaction. Joined is 1 and started 0, so the reply
// detaches without committing: the outcome belongs to whoever began it. Unlike BeginNewTxn, a
// state check that fails is taken as still alive.
HRESULT GXTxnServer::JoinTxn(IGXEBInterceptorRequest* call, IGXServerReqCtx* req, unsigned long tid) {
  req->SetLocalTid(tid);
  req->SetTxnJoined(1);
  req->SetTxnStarted(0);
  m_txnMgr->Associate(tid);
  bool checked = false;
  const bool alive = BindTarget(m_txnMgr.get(), m_assocMgr.get(), req, tid, false, &checked);
  if (!alive) {
    GXTxnTrace(kInter, "Tid %d was aborted.\n", static_cast<int>(tid));
    Fail(call, GX_EB_ERR_ROLLED_BACK);
  } else if (checked || req->GetObjectType() == 0) {
    GXTxnTrace(kInter, "Joined and resumed txn %d \n", static_cast<int>(tid));
  }
  return GX_OK;
}

// Only a stateful session bean can keep its own transaction open between calls; other bean-managed
// beans start each call with nothing to resume. If the bound transaction can be attached, its tid
// becomes the request's local tid.
HRESULT GXTxnServer::HandleBmtRequest(IGXEBInterceptorRequest* call, IGXServerReqCtx* req) {
  if (req->GetBeanType() != GX_EB_STATEFUL_SESSION) return GX_OK;
  req->SetTxnJoined(0);
  if (const unsigned long bound = GetAssociatedTid(req)) {
    if (m_txnMgr->Associate(bound) != GX_OK) {
      Fail(call, GX_EB_ERR_ROLLED_BACK);
    } else {
      req->SetLocalTid(bound);
      GXTxnTrace(kInter, "Resumed tid %d\n", static_cast<int>(bound));
    }
  }
  return GX_OK;
}

// Always answers GX_OK: what the reply handlers return is dropped, and a problem reaches the
// caller only through the call's status and error code. A closure without a request object is
// passed over.
HRESULT GXTxnServer::SendReplyPreMarshal(IGXEBInterceptorRequest* call, char isLocal, IGXEBClosure* closure) {
  if (!call || !closure) return GX_OK;
  GXPtr<IGXObject> object;
  GXPtr<IGXServerReqCtx> req;
  if (closure->GetObject(object.put()) != GX_OK || !object ||
      object->QueryInterface(IID_IGXServerReqCtx, req.put_void()) != GX_OK)
    return GX_OK;
  // Bean-managed is tested first because those beans end or keep their transaction by the thread's
  // current tid, not by the joined and started flags.
  if (req->GetTxnAttr() == GX_EB_TX_BEAN_MANAGED)
    HandleBmtReply(call, req.get());
  else if (req->GetTxnJoined())
    isLocal ? HandleLocalTxReply(call, req.get()) : HandleRemoteTxReply(call, req.get());
  else
    HandleNonTxReply(call, req.get());
  return GX_OK;
}

HRESULT GXTxnServer::HandleNonTxReply(IGXEBInterceptorRequest* call, IGXServerReqCtx* req) {
  call->SetServiceContext(GX_EB_TXN_SERVICE_CTX, nullptr);
  if (!req->GetTxnStarted()) return GX_OK;
  const unsigned long tid = req->GetLocalTid();
  // Rollback is still called for a transaction that is already rolled back, since it also detaches
  // this thread and waits for the table entry to be dealt with.
  if (RolledBack(m_txnMgr.get(), tid, false)) return m_txnMgr->Rollback();
  // A failed call rolls back what was started for it. Only the doomed code is replaced; another
  // error stays as the method set it.
  if (Status(call) != GX_EB_CALL_OK) {
    const HRESULT hr = m_txnMgr->Rollback();
    if (Error(call) == GX_EB_ERR_DOOMED) call->SetErrorCode(GX_EB_ERR_ROLLED_BACK);
    GXTxnTrace(kInter, "Aborted txn %d\n", static_cast<int>(tid));
    return hr;
  }
  const HRESULT hr = m_txnMgr->Commit();
  GXTxnTrace(kInter, "Committed txn %d\n", static_cast<int>(tid));
  return hr;
}

// The caller owns the transaction and will end it, so a normal reply only detaches the thread. A
// doomed call aborts it by tid, which leaves the thread attached, so Disassociate is needed on
// both paths.
HRESULT GXTxnServer::HandleLocalTxReply(IGXEBInterceptorRequest* call, IGXServerReqCtx* req) {
  if (Doomed(call)) {
    m_txnMgr->RollbackTid(req->GetLocalTid());
    call->SetErrorCode(GX_EB_ERR_ROLLED_BACK);
  }
  return m_txnMgr->Disassociate();
}

HRESULT GXTxnServer::HandleRemoteTxReply(IGXEBInterceptorRequest* call, IGXServerReqCtx* req) {
  const GXKitCalls& kit = GXKit();
  const unsigned long tid = req->GetLocalTid();
  if (Doomed(call)) {
    m_txnMgr->RollbackTid(tid);
    call->SetErrorCode(GX_EB_ERR_ROLLED_BACK);
  }
  GXPtr<IGXTxnServiceCtx> caller;
  req->GetServiceCtx(caller.put());
  // The kit takes addresses of these values, so they are copied to locals, with the null constants
  // standing in when the request brought no context.
  tran_applId_t applId = caller ? *static_cast<tran_applId_t*>(caller->GetApplId()) : TRAN_APPL_ID_NULL;
  tran_address_t address = caller ? *static_cast<tran_address_t*>(caller->GetAddress()) : TRAN_ADDRESS_NULL;
  tran_address_t local = m_ids.address;
  tran_message_t reply = TRAN_MESSAGE_NULL;
  // The kit produces the message that travels back with the reply; it is sent to the caller in the
  // service context below, even when rc reports a failure.
  const encina_status_t rc =
      kit.tran_CommSendingReply(m_ids.service, &applId, &address, &local, static_cast<tran_tid_t>(tid), &reply);
  if (!reply) GXTxnTrace(kInter, "NULL TRAN message\n");
  auto ctx = GXPtr<IGXTxnServiceCtx>::Adopt(new (std::nothrow) GXTxnServiceCtx(reply, m_ids.address, m_ids.applId));
  if (ctx) {
    ctx->SetLocalCtx(0);
    call->SetServiceContext(GX_EB_TXN_SERVICE_CTX, ctx.get());
  } else if (reply) {
    // When the context could not be made, nothing else holds the message, so it has to be
    // destroyed here.
    kit.tran_MessageDestroy(reply);
  }
  // An unknown tid is tolerated, as there is then nothing left to abort; other failures abort the
  // transaction before the thread is detached.
  if (rc != 0 && rc != TRAN_UNKNOWN_TID) {
    GXTxnTrace(kInter, "Aborting tid %d\n", static_cast<int>(tid));
    GXTxnTrace(kInter, "Unexpected TRAN status %d\n", static_cast<int>(rc));
    m_txnMgr->RollbackTid(tid);
  }
  return m_txnMgr->Disassociate();
}

// Works from the thread's current tid, since the bean may have begun or ended a transaction during
// the call. A stateful bean may leave one open for its next call; from any other bean type an open
// transaction is rolled back.
HRESULT GXTxnServer::HandleBmtReply(IGXEBInterceptorRequest* call, IGXServerReqCtx* req) {
  unsigned long tid = 0;
  if (m_txnMgr->GetTid(&tid) != GX_OK || tid == 0) return GX_OK;
  if (req->GetBeanType() == GX_EB_STATEFUL_SESSION) {
    if (Doomed(call)) {
      m_txnMgr->Rollback();
      call->SetErrorCode(GX_EB_ERR_ROLLED_BACK);
      return GX_OK;
    }
    // The bean's next call resumes it (HandleBmtRequest): bind the bean to
    // the transaction it began.
    if (GetAssociatedTid(req) != tid && m_assocMgr) {
      GXPtr<IGXObjectId> target;
      req->GetTargetId(target.put());
      if (target) m_assocMgr->TxnAssociated(tid, target.get());
    }
    // Only the thread lets go; the transaction stays open, and GetAssociatedTid finds it again on
    // the bean's next call.
    return m_txnMgr->Disassociate();
  }
  m_txnMgr->Rollback();
  GXTxnTrace(kInter, "Tid %d left hanging: aborted\n", static_cast<int>(tid));
  // A call that seemed to succeed becomes failed, because its work was just undone. A doomed call
  // has its code replaced, and any other error is left for the caller to see.
  if (Status(call) == GX_EB_CALL_OK)
    Fail(call, GX_EB_ERR_ROLLED_BACK);
  else if (Error(call) == GX_EB_ERR_DOOMED)
    call->SetErrorCode(GX_EB_ERR_ROLLED_BACK);
  return GX_OK;
}
