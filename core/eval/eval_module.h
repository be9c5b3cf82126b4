// GXEvalModule: the evaluator module (libexpreval). Its first Init registers,
// in the context:
//
//   "IID_IGXModuleEval"   the module itself
//   "IID_IGXEvalMgr"      the evaluator, with the functions "locale" and
//                         "fmt" ("fmt" first in its list)
//
// and hands the event log to the module's holder; the evaluator logs
// through the module's event log and its message database "gxeval".
#pragma once

#include <cstdint>

#include "gx/basic.h"
#include "gx/eval.h"
#include "gx/eventlog.h"
#include "gx/holder.h"
#include "gx/module_glue.h"
#include "gx/msgdb.h"
#include "gx/ptr.h"
#include "gx/sync.h"

class GXEvalModule final : public IGXModuleEval {
 public:
  GXEvalModule();

  // Answers IUnknown, IGXObject, IGXModule and IGXModuleEval with the module
  // and IGXEventLogClient with its holder (cfdll codes).
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;
  HRESULT Init(IGXObject* context) override;
  HRESULT Uninit(IGXObject* context) override;
  // A new evaluator of this module, without functions (GXE_CF_FAIL when it
  // cannot be made).
  HRESULT CreateEvalMgr(IGXObject** out) override;
  virtual HRESULT SetEventLog(IGXObject* log);
  virtual HRESULT GetEventLog(IGXObject** out);

  // The event log with a reference for the caller, or empty.
  GXPtr<IGXEventLog> EventLog() const { return m_eventLog.Get(); }
  // "gxeval"; null until the first Init, or when it could not be loaded.
  IGXMsgDB* MsgDB() const { return m_msgDB.get(); }
  uint32_t InitCount() const { return m_initCount; }

 private:
  ~GXEvalModule();
  void Start(IGXObject* initArgument);
  void StartEvaluator(IGXContext* context);

  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<IGXMsgDB> m_msgDB;
  uint32_t m_initCount = 0;  // the engine's loader calls Init and Uninit from one thread
  mutex_t m_eventLogMutex;
  GXServiceSlot<IGXEventLog> m_eventLog{IID_IGXEventLog, m_eventLogMutex};
  GXHolder<GXEvalModule, IGXEventLogClient, &GXEvalModule::SetEventLog, &GXEvalModule::GetEventLog> m_elc{this};
};
