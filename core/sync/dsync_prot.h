// GXDSyncProt: the synchroniser's handler of message kind 8 at the protocol
// manager. It turns break detection on for each connection a synchroniser
// message comes on, and queues the message for the receive worker (or hands
// it to the module at once when there is no worker).
#pragma once

#include <mutex>

#include "gx/basic.h"
#include "gx/module_glue.h"
#include "gx/object.h"
#include "gx/protmgr.h"

class GXDSyncModule;

class GXDSyncProt final : public IGXProt {
 public:
  explicit GXDSyncProt(GXDSyncModule* module) : m_module(module) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT OnRecvBuffer(IGXConn* connection, unsigned long first, unsigned long type, unsigned long requestId,
                       IGXBuffer* buffer, unsigned long reserved) override;
  // The module is going: messages are no longer taken (the protocol manager
  // keeps the handler for the process's life).
  void Detach();

 private:
  ~GXDSyncProt() = default;
  GXBasic m_ref;
  GXDllLock m_lock;
  std::mutex m_mutex;
  GXDSyncModule* m_module;
};
