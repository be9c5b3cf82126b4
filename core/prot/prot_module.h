// GXProtMgrModule (libprotocols): the protocol manager module. Its first
// Init registers, in the context:
//
//   "IID_IGXModuleProtMgr"   the module
//   "IID_IGXProtMgr"         the protocol manager, given "IID_IGXModuleThread"
//                            and "IID_IGXEventLog", and registered for the
//                            notices of "IID_IGXConnMgr"
//
// so the connection manager is registered before it, and it before any
// module that adds a protocol.
#pragma once

#include <cstdint>
#include <mutex>

#include "gx/admin.h"
#include "gx/basic.h"
#include "gx/context.h"
#include "gx/module_glue.h"
#include "gx/msgdb.h"
#include "gx/protmgr.h"
#include "gx/ptr.h"

class GXProtMgrModule final : public IGXModuleProtMgr {
 public:
  GXProtMgrModule();

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;
  HRESULT Init(IGXObject* context) override;
  HRESULT Uninit(IGXObject* context) override;
  HRESULT CreateProtMgr(IGXObject** out) override;

  GXPtr<IGXContext> Context() const;
  IGXMsgDB* Messages() const { return m_messages.get(); }

 private:
  ~GXProtMgrModule();
  void Start(IGXObject* argument);
  void StartManager(IGXContext* context);

  GXBasic m_ref;
  GXDllLock m_lock;
  mutable std::mutex m_mutex;  // the Init count and the context
  uint32_t m_initCount = 0;
  GXPtr<IGXContext> m_context;
  GXPtr<IGXMsgDB> m_messages;  // set once by the first Init
  GXOwnedAdmin<GXAdmin> m_admin;
};
