// GXReqModule: the request manager module. Its Init registers, in the context:
//
//   "IID_IGXModuleReq"             the module itself
//   "IID_IGXRequestMgr"            the default manager, not started here
//   "IID_IGXUnboundedRequestMgr"   "UnboundedReqMgr", started (no thread limit)
//
// and CreateReqMgrByName("XAReqMgr") adds "IID_IGXXARequestMgr".
#pragma once

#include <cstdint>
#include <mutex>

#include "gx/admin.h"
#include "gx/basic.h"
#include "gx/context.h"
#include "gx/module_glue.h"
#include "gx/msgdb.h"
#include "gx/ptr.h"
#include "gx/reqmgr.h"

class GXReqModule final : public IGXModuleReq {
 public:
  GXReqModule();

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override;
  unsigned long Release() override;
  HRESULT Init(IGXObject* context) override;
  HRESULT Uninit(IGXObject* context) override;
  HRESULT CreateReqMgr(IGXObject** out) override;
  HRESULT CreateReqMgrByName(const char* name, IGXReqMgrCB* callback, IGXObject** out) override;

  // The context given to the first Init, counted; empty before it.
  GXPtr<IGXContext> Context() const;
  // "gxreq"; null when it could not be loaded.
  IGXMsgDB* MsgDB() const { return m_msgDB; }

 private:
  ~GXReqModule();
  void Start(IGXObject* argument);
  void StartDefaultManager(IGXContext* context);
  void StartUnboundedManager();
  HRESULT MakeManager(const char* name, IGXReqMgrCB* callback, IGXObject** out);

  GXBasic m_ref;
  GXDllLock m_lock;
  mutable std::mutex m_mutex;  // the Init count and the context
  uint32_t m_initCount = 0;
  GXPtr<IGXContext> m_context;
  IGXMsgDB* m_msgDB = nullptr;  // set once by the first Init
  GXOwnedAdmin<GXAdmin> m_admin;
};
