// GXReqStep: what every request step has in common. A step knows its module
// (for the context and the message database) and the step after it in its
// list; a request keeps its own position in the list, so one step object
// serves every request that runs the list, on any handler thread.
//
// A step class derives from GXReqStepOf<Self>, names itself (kName, the name
// its single step is registered under) and overrides ExecStep.
#pragma once

#include <mutex>
#include <new>

#include "gx/word_lock.h"
#include "gx/basic.h"
#include "gx/context.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "gx/request_step.h"
#include "req_step_copy.h"
#include "req_step_module.h"

class GXReqStep;

// A step's IGXRequestStepWaits face, counted with its step.
class GXReqStepWaits final : public IGXRequestStepWaits {
 public:
  explicit GXReqStepWaits(GXReqStep* owner) : m_owner(owner) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override;
  unsigned long Release() override;
  bool Waits(IGXRequest* request) override;

 private:
  GXReqStep* m_owner;
};

// A step's IGXRequestStepAhead face, counted with its step.
class GXReqStepAhead final : public IGXRequestStepAhead {
 public:
  explicit GXReqStepAhead(GXReqStep* owner) : m_owner(owner) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override;
  unsigned long Release() override;
  GXStepAhead Ahead(const GUID& classId, IGXValList* fields, IGXStream* reply, IGXObject** output) override;

 private:
  GXReqStep* m_owner;
};

class GXReqStep : public IGXRequestStep {
 public:
  explicit GXReqStep(GXReqStepModule* module);
  GXReqStep(const GXReqStep&) = delete;
  GXReqStep& operator=(const GXReqStep&) = delete;

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override;
  unsigned long Release() override;
  // Does nothing and lets the request go on.
  HRESULT ExecStep(IGXRequest* request) override;
  // The next step of the list, counted, or null at its end. The request is
  // not looked at.
  HRESULT NextStep(IGXRequest* request, IGXRequestStep** next) override;
  // Links `next` (counted; null ends the list) behind this step and releases
  // the step linked before.
  HRESULT NextStepInit(IGXRequestStep* next) override;

  // Copies the state of `source` into this step: steps have none to copy.
  virtual HRESULT Clone(GXReqStep* source);
  // A new, unlinked step of the same class and module, with one reference;
  // null when it cannot be allocated (and for the base, which is no step).
  virtual GXReqStep* CloneAlloc() const;
  // The name its single step is registered under.
  virtual const char* Name() const;
  // Whether ExecStep may wait for the request (IGXRequestStepWaits): a step
  // that says nothing may.
  virtual bool Waits(IGXRequest* request);
  // What the step would do with a request of the class that is not made
  // yet (IGXRequestStepAhead): a step that says nothing needs it made.
  virtual GXStepAhead Ahead(const GUID& classId, IGXValList* fields, IGXStream* reply, IGXObject** output);
  // Whether the request has a class to run: the steps around binding and
  // running it pass a request without one by (one the result cache answered).
  static bool HasClass(IGXRequest* request);

  GXReqStepModule* Module() const { return m_module.get(); }
  // The module's context, counted; empty before the module's first Init.
  GXPtr<IGXContext> Context() const;

 protected:
  virtual ~GXReqStep();

 private:
  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<GXReqStepModule> m_module;
  GXReqStepCopy m_copier{this};
  GXReqStepWaits m_waits{this};
  GXReqStepAhead m_ahead{this};
  mutable GXWordLock m_nextMutex;  // lists are relinked while requests may walk them
  GXPtr<IGXRequestStep> m_next;
};

// The copying and naming that every step class has in the same form.
template <class Self>
class GXReqStepOf : public GXReqStep {
 public:
  using GXReqStep::GXReqStep;

  GXReqStep* CloneAlloc() const override { return new (std::nothrow) Self(Module()); }
  const char* Name() const override { return Self::kName; }
};
