// GXReqStepCopy and StepCopy.
#include "req_step_copy.h"

#include "gx/iids.h"
#include "gx/results.h"
#include "req_step.h"

HRESULT GXReqStepCopy::QueryInterface(const GUID& iid, void** out) {
  // The owner is null once Detach has run, and the step must not be touched any more.
  if (!m_owner) {
    if (out) *out = nullptr;
    return GXE_NOTAVAILABLE;
  }
  return m_owner->QueryInterface(iid, out);
}

unsigned long GXReqStepCopy::AddRef() { return m_owner ? m_owner->AddRef() : 0; }

unsigned long GXReqStepCopy::Release() { return m_owner ? m_owner->Release() : 0; }

HRESULT GXReqStepCopy::Copy(unsigned long, IGXObject** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!m_owner) return GXE_NOTAVAILABLE;
  // The copy arrives with one reference, which passes to the caller through `out`, so nothing is
  // released here.
  GXReqStep* copy = m_owner->CloneAlloc();
  if (!copy) return GXE_OUTOFMEMORY;
  copy->Clone(m_owner);
  *out = static_cast<IGXRequestStep*>(copy);
  return GX_OK;
}

HRESULT GXReqStepCopy::CopyDeep(unsigned long, IGXObject** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  return GXE_NOTAVAILABLE;
}

// `copy` owns the new step until the function returns. The result holds a reference of its own, so
// if the last query fails the new step is freed again.
GXPtr<IGXRequestStep> StepCopy(IGXObject* step) {
  if (!step) return {};
  GXPtr<IGXCopy> copier;
  if (step->QueryInterface(IID_IGXCopy, copier.put_void()) != GX_OK || !copier) return {};
  GXPtr<IGXObject> copy;
  if (copier->Copy(0, copy.put()) != GX_OK || !copy) return {};
  return copy.as<IGXRequestStep>(IID_IGXRequestStep);
}
