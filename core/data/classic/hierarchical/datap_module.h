// GXDataPModule: the hierarchical query module (libhierdata). It makes the
// hierarchical queries and holds the two services their joins use: the event
// log and the expression evaluator, with which a join reads the parent row's
// column values. The evaluator must be registered before the first Init.
// The last Uninit lets the evaluator and the context go (the context holds
// the module under its name, and the evaluator's module may hold the
// context): a join run after it that reads its parent leaves the child
// empty, as without an evaluator.
#pragma once

#include "gx/eval.h"
#include "gx/hierdata.h"
#include "gx/holder.h"
#include "gx/log_args.h"
#include "gx/module_base.h"

inline constexpr GXModuleName kDataPNames[] = {
    {GX_DATAP_MODULE_NAME, &IID_IGXModuleDataProcess},
};
inline constexpr GXModuleSurface kDataPSurface{
    .ownIid = &IID_IGXModuleDataProcess,
    .names = kDataPNames,
    .msgDB = "gxdatap",
    .codes = &GX_CFDLL_CODES,
    .eventLog = true,
};

class GXDataPModule final : public GXModuleBase<IGXModuleDataProcess> {
 public:
  GXDataPModule() : GXModuleBase(kDataPSurface) {}

  HRESULT CreateHierQuery(IGXHierQuery** out) override;

  // The evaluator holder's setter and getter.
  HRESULT SetEvalMgr(IGXObject* object) { return m_evalMgr.Set(object); }
  HRESULT GetEvalMgr(IGXObject** out) {
    if (!out) return GXE_CF_POINTER;
    return m_evalMgr.GetObject(out);
  }
  GXPtr<IGXEvalMgr> EvalMgr() const { return m_evalMgr.Get(); }

  // Logs a message of "gxdatap" (severity 2) with its arguments.
  template <class... Args>
  void Log(unsigned long id, const Args&... args) {
    GXLogMsg(EventLog().get(), MsgDB(), id, GX_SEV_WARNING, 1, args...);
  }

 private:
  ~GXDataPModule() override { m_evalHolder.Detach(); }
  HRESULT Start(IGXContext* context) override;
  void Stop() override;
  IUnknown* Face(const GUID& iid) override;

  mutex_t m_serviceMutex;
  GXServiceSlot<IGXEvalMgr> m_evalMgr{IID_IGXEvalMgr, m_serviceMutex};
  GXHolder<GXDataPModule, IGXEvalMgrClient, &GXDataPModule::SetEvalMgr, &GXDataPModule::GetEvalMgr,
           GX_CFDLL_CODES>
      m_evalHolder{this};
};
