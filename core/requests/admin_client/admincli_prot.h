// GXAdminCliProt: the kind-4 protocol. Each message gets a GXAdminCli of its
// own; every kind-4 message is this protocol's, answered or not. It holds the
// default request manager, handed to it through IGXRequestMgrClient.
#pragma once

#include "gx/basic.h"
#include "gx/holder.h"
#include "gx/module_glue.h"
#include "gx/object.h"
#include "gx/protmgr.h"
#include "gx/ptr.h"
#include "gx/request.h"

class GXAdminCliModule;

class GXAdminCliProt final : public IGXProt {
 public:
  explicit GXAdminCliProt(GXAdminCliModule* module);
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT OnRecvBuffer(IGXConn* conn, unsigned long first, unsigned long type, unsigned long requestKey,
                       IGXBuffer* buffer, unsigned long reserved) override;

  HRESULT SetRequestMgr(IGXObject* manager) { return m_requestMgr.Set(manager); }
  HRESULT GetRequestMgr(IGXObject** out) { return m_requestMgr.GetObject(out); }
  GXPtr<IGXRequestMgr> RequestMgr() const { return m_requestMgr.Get(); }

 private:
  ~GXAdminCliProt();
  using Holder = GXHolder<GXAdminCliProt, IGXRequestMgrClient, &GXAdminCliProt::SetRequestMgr,
                          &GXAdminCliProt::GetRequestMgr>;

  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<GXAdminCliModule> m_module;
  mutable mutex_t m_serviceMutex;
  GXServiceSlot<IGXRequestMgr> m_requestMgr{IID_IGXRequestMgr, m_serviceMutex};
  Holder m_holder{this};
};
