// GXRequestPProt: the kind-6 protocol. Each request message (subtype 1)
// gets a receiving object of its own; other subtypes are not this
// module's business and are left alone.
#pragma once

#include "gx/basic.h"
#include "gx/object.h"
#include "gx/module_glue.h"
#include "gx/protmgr.h"
#include "gx/ptr.h"

class GXReqPModule;

namespace gx::reqp {

class GXRequestPProt final : public IGXProt {
 public:
  explicit GXRequestPProt(GXReqPModule* module);
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT OnRecvBuffer(IGXConn* conn, unsigned long first, unsigned long type, unsigned long requestKey,
                       IGXBuffer* buffer, unsigned long reserved) override;

 private:
  ~GXRequestPProt() = default;
  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<GXReqPModule> m_module;
};

}  // namespace gx::reqp
