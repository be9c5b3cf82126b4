// The two bean-call interceptors of the transaction manager and what each
// keeps for one call.
//
// GXTxnClient ("GX_TXN_CLIENT") carries the calling thread's transaction
// with the call in a service context (slot 101) and takes the thread out of
// the transaction while the call is away; at the reply it hands the reply's
// TRAN message to the kit and puts the thread back. GXTxnServer
// ("GX_TXN_SERVER") reads the bean's deployment, then joins the caller's
// transaction, begins one, resumes the one a stateful bean holds, or runs
// without one; at the reply it commits or rolls back what it began, or
// hands the outcome back to the caller with a reply TRAN message.
// Failures go into the call (status 2 and an error code), never out of the
// call machinery.
#pragma once

#include <cstdint>

#include "gx/basic.h"
#include "gx/bean_container.h"
#include "gx/bean_mgr.h"
#include "gx/ptr.h"
#include "gx/trans.h"
#include "txkit/comm.h"

class GXCFTxnServiceCtx;

// The client's record of one call.
struct IGXClientReqCtx : IGXObject {
  virtual HRESULT SetLocalTid(unsigned long tid) = 0;
  virtual unsigned long GetLocalTid() = 0;
  virtual HRESULT SetServiceCtx(IGXTxnServiceCtx* ctx) = 0;
  virtual HRESULT GetServiceCtx(IGXTxnServiceCtx** out) = 0;

 protected:
  ~IGXClientReqCtx() = default;
};

// The server's record of one call.
struct IGXServerReqCtx : IGXObject {
  virtual HRESULT SetLocalTid(unsigned long tid) = 0;
  virtual unsigned long GetLocalTid() = 0;
  virtual HRESULT SetServiceCtx(IGXTxnServiceCtx* ctx) = 0;
  virtual HRESULT GetServiceCtx(IGXTxnServiceCtx** out) = 0;
  virtual char GetIsXctional() = 0;
  virtual void SetIsCallLocal(char v) = 0;
  virtual char GetIsCallLocal() = 0;
  virtual void SetIsCtxLocal(char v) = 0;
  virtual char GetIsCtxLocal() = 0;
  virtual void SetTxnJoined(char v) = 0;
  virtual char GetTxnJoined() = 0;
  virtual void SetTxnStarted(char v) = 0;
  virtual char GetTxnStarted() = 0;
  virtual unsigned long GetBeanType() = 0;
  virtual void SetBeanType(unsigned long v) = 0;
  virtual unsigned long GetObjectType() = 0;
  virtual void SetObjectType(unsigned long v) = 0;
  virtual unsigned long GetMethodType() = 0;
  virtual void SetMethodType(unsigned long v) = 0;
  virtual unsigned long GetTxnAttr() = 0;
  virtual void SetTxnAttr(unsigned long v) = 0;
  virtual unsigned long GetIsolationLevel() = 0;
  virtual void SetIsolationLevel(unsigned long v) = 0;
  virtual const char* GetMethodName() = 0;
  virtual void SetMethodName(const char* name) = 0;
  virtual HRESULT GetTargetId(IGXObjectId** out) = 0;
  virtual HRESULT SetTargetId(IGXObjectId* id) = 0;

 protected:
  ~IGXServerReqCtx() = default;
};

class GXClientReqCtx final : public IGXClientReqCtx {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;
  HRESULT SetLocalTid(unsigned long tid) override;
  unsigned long GetLocalTid() override { return m_tid; }
  HRESULT SetServiceCtx(IGXTxnServiceCtx* ctx) override;
  HRESULT GetServiceCtx(IGXTxnServiceCtx** out) override;

 private:
  ~GXClientReqCtx() = default;
  GXBasic m_ref;
  uint32_t m_tid = 0;
  GXPtr<IGXTxnServiceCtx> m_ctx;
};

class GXServerReqCtx final : public IGXServerReqCtx {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;
  HRESULT SetLocalTid(unsigned long tid) override;
  unsigned long GetLocalTid() override { return m_tid; }
  HRESULT SetServiceCtx(IGXTxnServiceCtx* ctx) override;
  HRESULT GetServiceCtx(IGXTxnServiceCtx** out) override;
  char GetIsXctional() override { return m_ctx ? 1 : 0; }
  void SetIsCallLocal(char v) override { m_callLocal = v; }
  char GetIsCallLocal() override { return m_callLocal; }
  void SetIsCtxLocal(char v) override { m_ctxLocal = v; }
  char GetIsCtxLocal() override { return m_ctxLocal; }
  void SetTxnJoined(char v) override { m_joined = v; }
  char GetTxnJoined() override { return m_joined; }
  void SetTxnStarted(char v) override { m_started = v; }
  char GetTxnStarted() override { return m_started; }
  unsigned long GetBeanType() override { return m_beanType; }
  void SetBeanType(unsigned long v) override { m_beanType = static_cast<uint32_t>(v); }
  unsigned long GetObjectType() override { return m_objectType; }
  void SetObjectType(unsigned long v) override { m_objectType = static_cast<uint32_t>(v); }
  unsigned long GetMethodType() override { return m_methodType; }
  void SetMethodType(unsigned long v) override { m_methodType = static_cast<uint32_t>(v); }
  unsigned long GetTxnAttr() override { return m_attr; }
  void SetTxnAttr(unsigned long v) override { m_attr = static_cast<uint32_t>(v); }
  unsigned long GetIsolationLevel() override { return m_isolation; }
  void SetIsolationLevel(unsigned long v) override { m_isolation = static_cast<uint32_t>(v); }
  const char* GetMethodName() override { return m_method; }
  void SetMethodName(const char* name) override { m_method = name; }
  HRESULT GetTargetId(IGXObjectId** out) override;
  HRESULT SetTargetId(IGXObjectId* id) override;

 private:
  ~GXServerReqCtx() = default;
  GXBasic m_ref;
  char m_joined = 0;
  char m_started = 0;
  char m_callLocal = 0;
  char m_ctxLocal = 0;
  uint32_t m_tid = 0;
  const char* m_method = nullptr;  // the call's text, not copied
  uint32_t m_beanType = 0;
  uint32_t m_methodType = 0;
  uint32_t m_attr = 0;
  uint32_t m_isolation = 0;
  uint32_t m_objectType = 0;
  GXPtr<IGXObjectId> m_target;
  GXPtr<IGXTxnServiceCtx> m_ctx;
};

// What both interceptors share of this engine: the kit's communication
// service, its kit address and kit application id (both borrowed).
struct GXTxnEngineIds {
  tran_commService_t service = 0;
  tran_address_t address = TRAN_ADDRESS_NULL;
  tran_applId_t applId = TRAN_APPL_ID_NULL;
};

class GXTxnClient final : public IGXEBClientInterceptor {
 public:
  GXTxnClient(tran_commService_t service, tran_address_t address, IGXTxnMgr* txnMgr, char global);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;
  HRESULT SendRequestPreMarshal(IGXEBInterceptorRequest* call, char isLocal, IGXEBClosure* closure) override;
  HRESULT SendRequestPostMarshal(IGXEBInterceptorRequest*, char, IGXEBClosure*) override { return GX_OK; }
  HRESULT ReceiveReply(IGXEBInterceptorRequest* call, char isLocal, IGXEBClosure* closure) override;
  HRESULT RequestFailure(IGXEBInterceptorRequest*, char, IGXEBClosure*) override { return GX_OK; }
  virtual HRESULT HandleTxReply(IGXEBInterceptorRequest* call, IGXClientReqCtx* req, IGXTxnServiceCtx* reply);
  virtual HRESULT HandleNonTxReply(IGXEBInterceptorRequest* call, IGXClientReqCtx* req);

  void SetApplId(tran_applId_t applId) { m_ids.applId = applId; }

 private:
  virtual ~GXTxnClient();
  GXBasic m_ref;
  char m_global;
  GXTxnEngineIds m_ids;
  GXPtr<IGXTxnMgr> m_txnMgr;
  GXCFTxnServiceCtx* m_factory;
};

class GXTxnServer final : public IGXEBServerInterceptor {
 public:
  GXTxnServer(tran_commService_t service, tran_address_t address, IGXEBMetaMgr* metaMgr,
              IGXEBMetaMethodInfo* methodInfo, IGXTxnMgr* txnMgr, IGXTxnAssocMgr* assocMgr, char global);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;
  HRESULT SendReplyPreMarshal(IGXEBInterceptorRequest* call, char isLocal, IGXEBClosure* closure) override;
  HRESULT SendReplyPostMarshal(IGXEBInterceptorRequest*, char, IGXEBClosure*) override { return GX_OK; }
  HRESULT ReceiveRequest(IGXEBInterceptorRequest* call, char isLocal, IGXEBClosure* closure) override;
  HRESULT ReplyFailure(IGXEBInterceptorRequest*, char, IGXEBClosure*) override { return GX_OK; }

 private:
  virtual ~GXTxnServer();

 public:
  virtual HRESULT GetBeanType(IGXEBMetaDeployment* deployment, unsigned long* type);
  virtual HRESULT GetTxnAttrs(IGXEBMetaDeployment* deployment, IGXServerReqCtx* req);
  virtual HRESULT GetRequestInfo(IGXEBInterceptorRequest* call, IGXServerReqCtx* req);
  virtual HRESULT GetTxnServiceCtx(IGXEBInterceptorRequest* call, IGXServerReqCtx* req);
  virtual HRESULT BeginNewTxn(IGXEBInterceptorRequest* call, IGXServerReqCtx* req);
  virtual HRESULT GetIncomingTid(IGXEBInterceptorRequest* call, IGXServerReqCtx* req, unsigned long* tid);
  virtual HRESULT JoinTxn(IGXEBInterceptorRequest* call, IGXServerReqCtx* req, unsigned long tid);
  // The transaction the target is bound to (a stateful session bean only);
  // 0 when none.
  virtual unsigned long GetAssociatedTid(IGXServerReqCtx* req);
  virtual HRESULT HandleTxRequest(IGXEBInterceptorRequest* call, IGXServerReqCtx* req);
  virtual HRESULT HandleNonTxRequest(IGXEBInterceptorRequest* call, IGXServerReqCtx* req);
  virtual HRESULT HandleBmtRequest(IGXEBInterceptorRequest* call, IGXServerReqCtx* req);
  virtual HRESULT HandleNonTxReply(IGXEBInterceptorRequest* call, IGXServerReqCtx* req);
  virtual HRESULT HandleLocalTxReply(IGXEBInterceptorRequest* call, IGXServerReqCtx* req);
  virtual HRESULT HandleRemoteTxReply(IGXEBInterceptorRequest* call, IGXServerReqCtx* req);
  virtual HRESULT HandleBmtReply(IGXEBInterceptorRequest* call, IGXServerReqCtx* req);
  // 1 when the interceptor leaves the call alone.
  virtual char SpecialRequest(IGXServerReqCtx* req);

  void SetApplId(tran_applId_t applId) { m_ids.applId = applId; }

 private:
  GXBasic m_ref;
  char m_global;
  GXTxnEngineIds m_ids;
  GXPtr<IGXTxnMgr> m_txnMgr;
  GXPtr<IGXTxnAssocMgr> m_assocMgr;
  GXPtr<IGXEBMetaMgr> m_metaMgr;
  GXPtr<IGXEBMetaMethodInfo> m_methodInfo;
  GXCFTxnServiceCtx* m_factory;
};
