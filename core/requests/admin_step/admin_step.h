// GXAdminP (libadminproto): the executor of every administration request.
// Execute finds the administration object of the module that the request's
// input list names under "admin" (the context itself for "IID_IGXContext")
// and hands it the call unchanged. It keeps no state and registers nothing.
#pragma once

#include "gx/basic.h"
#include "gx/exec.h"
#include "gx/module_glue.h"
#include "gx/object.h"

class GXAdminP final : public IGXExec {
 public:
  GXAdminP() = default;
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)
  // The administration object's result; GXE_NOTAVAILABLE when a list, the context
  // or the request is missing or no administration object is found; the code
  // of a failed interface request.
  HRESULT Execute(unsigned long flags, IGXObject* in, IGXObject* out, IGXObject* extra, unsigned long a,
                  unsigned long b, unsigned long c, IGXObject* context, IGXObject* request) override;

 private:
  ~GXAdminP() = default;
  GXBasic m_ref;
  GXDllLock m_lock;
};
