// GXReqStepModule: the request step module. Its Init builds the steps and
// registers them, as single steps and as step lists (step_lists.h says
// which, in which order and when). The steps hold the module: it gives them
// the context and the "gxreqstep" message database.
#pragma once

#include <cstdint>
#include <mutex>

#include "gx/basic.h"
#include "gx/context.h"
#include "gx/eventlog.h"
#include "gx/holder.h"
#include "gx/module.h"
#include "gx/module_glue.h"
#include "gx/msgdb.h"
#include "gx/ptr.h"
#include "gx/sync.h"

class GXReqStepModule : public IGXModule {
 public:
  GXReqStepModule();

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override;
  unsigned long Release() override;
  // The first call registers the steps; later calls only count. Always 0.
  HRESULT Init(IGXObject* context) override;
  // Counts one Init down (not below 0); unregisters nothing. Always 0.
  HRESULT Uninit(IGXObject* context) override;

  // The context of the first Init, counted; empty before it.
  GXPtr<IGXContext> Context() const;
  // "gxreqstep", or null when it could not be loaded (the messages then read
  // "message 0x...").
  IGXMsgDB* MsgDB() const { return m_msgDB; }
  uint32_t InitCount() const;
  // The event log handed to the module's holder, counted, or empty.
  GXPtr<IGXEventLog> EventLog() const { return m_eventLog.Get(); }

  // The event-log holder's setter and getter.
  HRESULT SetEventLog(IGXObject* log) { return m_eventLog.Set(log); }
  HRESULT GetEventLog(IGXObject** out) { return m_eventLog.GetObject(out); }

 protected:
  virtual ~GXReqStepModule();

  // What the first Init with a context does after AttachContext.
  virtual void Start(IGXContext* context);
  // Keeps the context found in the Init argument (dropping an earlier one)
  // and has the event log handed to the holder; empty when there is none.
  GXPtr<IGXContext> AttachContext(IGXObject* argument);

 private:
  using GXReqStepModuleEC = GXHolder<GXReqStepModule, IGXEventLogClient, &GXReqStepModule::SetEventLog,
                                     &GXReqStepModule::GetEventLog>;

  GXBasic m_ref;
  GXDllLock m_lock;
  mutable std::mutex m_mutex;  // the Init count and the context
  uint32_t m_initCount = 0;
  GXPtr<IGXContext> m_context;
  IGXMsgDB* m_msgDB = nullptr;  // set once, by the first Start
  mutex_t m_serviceMutex;
  GXServiceSlot<IGXEventLog> m_eventLog{IID_IGXEventLog, m_serviceMutex};
  GXReqStepModuleEC m_ec{this};
};
