// GXReqStepCopy: a step's IGXCopy face, and StepCopy, which the step lists
// are built with (every list has step objects of its own).
#pragma once

#include "gx/copy.h"
#include "gx/ptr.h"
#include "gx/request_step.h"

class GXReqStep;

class GXReqStepCopy final : public IGXCopy {
 public:
  explicit GXReqStepCopy(GXReqStep* owner) : m_owner(owner) {}
  GXReqStepCopy(const GXReqStepCopy&) = delete;
  GXReqStepCopy& operator=(const GXReqStepCopy&) = delete;

  // The owner is going: every operation answers as without an owner.
  void Detach() { m_owner = nullptr; }

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override;
  unsigned long Release() override;
  // A new, unlinked step of the owner's class bound to the same module.
  HRESULT Copy(unsigned long flags, IGXObject** out) override;
  // Not supported: *out null and GXE_NOTAVAILABLE.
  HRESULT CopyDeep(unsigned long flags, IGXObject** out) override;

 private:
  GXReqStep* m_owner;
};

// A copy of `step` made through its IGXCopy, as a step with the caller's
// reference; empty when step is null or any call fails.
GXPtr<IGXRequestStep> StepCopy(IGXObject* step);
