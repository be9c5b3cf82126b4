// GXReqStep: identity, copier and list link of every step.
#include "req_step.h"

#include "gx/iids.h"
#include "gx/object.h"

GXReqStep::GXReqStep(GXReqStepModule* module) : m_module(GXPtr<GXReqStepModule>::Share(module)) {}

// From here on the copier answers as without an owner, so a call through it cannot reach a step
// that is being destroyed.
GXReqStep::~GXReqStep() { m_copier.Detach(); }

// The waits, ahead and copier faces send their own queries back here, so each face of a live step
// offers the same interfaces and the same IUnknown.
HRESULT GXReqStep::QueryInterface(const GUID& iid, void** out) {
  // The faces the step loop asks of every step, every request, first.
  return GXQueryTable(iid, out,
                      {{&IID_IGXRequestStep, this},
                       {&IID_IGXRequestStepWaits, &m_waits},
                       {&IID_IUnknown, this},
                       {&IID_IGXObject, this},
                       {&IID_IGXCopy, &m_copier},
                       {&IID_IGXRequestStepAhead, &m_ahead}});
}

unsigned long GXReqStep::AddRef() { return m_ref.IncrRefCount(); }

unsigned long GXReqStep::Release() {
  // The count is kept in a local because no member may be read after the delete.
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT GXReqStep::ExecStep(IGXRequest*) { return GX_OK; }

HRESULT GXReqStep::NextStep(IGXRequest*, IGXRequestStep** next) {
  if (!next) return GXE_POINTER;
  // The lock covers both reading m_next and counting it; otherwise NextStepInit could release that
  // step in between.
  std::lock_guard hold(m_nextMutex);
  *next = GXPtr<IGXRequestStep>(m_next).detach();
  return GX_OK;
}

HRESULT GXReqStep::NextStepInit(IGXRequestStep* next) {
  // Declared outside the block so that it outlives the lock: dropping the old link may delete that
  // step, which in turn releases the step behind it.
  GXPtr<IGXRequestStep> replaced = GXPtr<IGXRequestStep>::Share(next);
  {
    std::lock_guard hold(m_nextMutex);
    std::swap(m_next, replaced);
  }
  return GX_OK;  // the replaced step is released here, outside the lock
}

HRESULT GXReqStep::Clone(GXReqStep*) { return GX_OK; }

GXReqStep* GXReqStep::CloneAlloc() const { return nullptr; }

const char* GXReqStep::Name() const { return ""; }

bool GXReqStep::Waits(IGXRequest*) { return true; }

GXStepAhead GXReqStep::Ahead(const GUID&, IGXValList*, IGXStream*, IGXObject**) { return GXStepAhead::kRun; }

// A failed GetCLSID counts as having no class, the same as IID_INULL.
bool GXReqStep::HasClass(IGXRequest* request) {
  GUID classId = IID_INULL;
  return request && request->GetCLSID(&classId) == GX_OK && classId != IID_INULL;
}

// The face is a member of its step, so it forwards the count: holding the face keeps the whole
// step alive. m_owner is uncounted, since a reference from a member would keep the step from ever
// being freed.
HRESULT GXReqStepWaits::QueryInterface(const GUID& iid, void** out) { return m_owner->QueryInterface(iid, out); }
unsigned long GXReqStepWaits::AddRef() { return m_owner->AddRef(); }
unsigned long GXReqStepWaits::Release() { return m_owner->Release(); }
bool GXReqStepWaits::Waits(IGXRequest* request) { return m_owner->Waits(request); }

HRESULT GXReqStepAhead::QueryInterface(const GUID& iid, void** out) { return m_owner->QueryInterface(iid, out); }
unsigned long GXReqStepAhead::AddRef() { return m_owner->AddRef(); }
unsigned long GXReqStepAhead::Release() { return m_owner->Release(); }
GXStepAhead GXReqStepAhead::Ahead(const GUID& classId, IGXValList* fields, IGXStream* reply, IGXObject** output) {
  // Cleared before the other checks, so the caller finds null even when a missing `fields` or
  // `reply` gives kRun. The overrides can then use all three pointers unchecked.
  if (output) *output = nullptr;
  if (!fields || !reply || !output) return GXStepAhead::kRun;
  return m_owner->Ahead(classId, fields, reply, output);
}

GXPtr<IGXContext> GXReqStep::Context() const { return m_module ? m_module->Context() : GXPtr<IGXContext>(); }
