#include "datap_module.h"

#include <new>

#include "hier_query.h"

HRESULT GXDataPModule::Start(IGXContext* context) {
  // Without an evaluator, joins that read parent columns fail (their nodes
  // stay empty); the module still serves.
  GXUseContext(Self(), context, GX_EVAL_MGR_NAME, &IID_IGXEvalMgrClient);
  return GX_OK;
}

void GXDataPModule::Stop() {
  m_evalMgr.Set(nullptr);
}

IUnknown* GXDataPModule::Face(const GUID& iid) {
  return iid == IID_IGXEvalMgrClient ? static_cast<IGXEvalMgrClient*>(&m_evalHolder) : nullptr;
}

HRESULT GXDataPModule::CreateHierQuery(IGXHierQuery** out) {
  if (!out) return GXE_CF_POINTER;
  *out = new (std::nothrow) GXHierQuery(this);
  return *out ? GX_OK : GXE_CF_FAIL;
}
