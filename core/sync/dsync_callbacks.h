// GXDSyncCBManager: calls a removed node's callback service, found in the
// context by the name the node was given.
#pragma once

#include "gx/context.h"
#include "gx/ptr.h"

class GXDSyncNode;

class GXDSyncCBManager {
 public:
  explicit GXDSyncCBManager(IGXContext* context) : m_context(GXPtr<IGXContext>::Share(context)) {}
  // The service's result; 0 when GX_CB_KEY_DISABLE suppressed the call;
  // GXE_NOTAVAILABLE without a service name or a service that answers
  // IGXDSyncCallback.
  HRESULT Invoke(GXDSyncNode* node, bool timedOut);

 private:
  GXPtr<IGXContext> m_context;
};
